#!/usr/bin/env python3
"""Tests of the repository's own checks (check_generated.py, layers.py): each is run on a copy of the
repository with one fault put in, and must fail naming it; on the untouched copy it must pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


class RepoCopy:
    """tools/, docs/, src/ and content/ copied into a temporary folder."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="hallpass-checks-")
        self.root = self.tmp.name
        for folder in ("tools", "docs", "src", "content"):
            shutil.copytree(os.path.join(REPO, folder), os.path.join(self.root, folder),
                            ignore=shutil.ignore_patterns("__pycache__"))

    def path(self, rel):
        return os.path.join(self.root, rel)

    def append(self, rel, text):
        with open(self.path(rel), "a", encoding="utf-8") as f:
            f.write(text)

    def replace(self, rel, old, new):
        with open(self.path(rel), encoding="utf-8") as f:
            text = f.read()
        assert old in text, (rel, old)
        with open(self.path(rel), "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def run(self, *args):
        done = subprocess.run([sys.executable, *args], cwd=self.root, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def close(self):
        self.tmp.cleanup()


class GeneratorSyncTest(unittest.TestCase):
    def setUp(self):
        self.repo = RepoCopy()

    def tearDown(self):
        self.repo.close()

    def check(self):
        return self.repo.run(self.repo.path("tools/check_generated.py"), self.repo.root)

    def test_untouched_content_passes(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_faults_fail_with_the_file_named(self):
        cases = [
            # a generated file edited by hand
            ("content/templates/MiniMap.json", lambda r: r.replace("content/templates/MiniMap.json", '"name"', '"name" ')),
            # a generator changed and not run again
            ("content/scenes/sandbox.json", lambda r: r.replace("tools/gen_sandbox.py", "indent=1", "indent=2")),
            # a generated file that was never added
            ("content/templates/PauseButton.json",
             lambda r: os.remove(r.path("content/templates/PauseButton.json"))),
        ]
        for name, fault in cases:
            with self.subTest(name):
                self.repo.close()
                self.repo = RepoCopy()
                fault(self.repo)
                code, out = self.check()
                self.assertEqual(code, 1, out)
                self.assertIn(name, out)

    def test_a_broken_generator_fails_with_its_name(self):
        self.repo.append("tools/gen_menu.py", "\nraise SystemExit(3)\n")
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn("gen_menu.py failed (exit 3)", out)


class LayersTest(unittest.TestCase):
    def setUp(self):
        self.repo = RepoCopy()

    def tearDown(self):
        self.repo.close()

    def check(self):
        return self.repo.run(self.repo.path("tools/layers.py"), "--check")

    def test_untouched_tree_passes(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_an_include_against_the_order_fails(self):
        cases = [
            ("upward in the game", "src/core/TimeManager.h", "level/GameManager.h"),
            ("the engine including the game", "src/platform/object/Scene.h", "core/EventManager.h"),
            ("upward in the engine", "src/platform/input/Input.h", "platform/render/Camera.h"),
            ("sideways", "src/ui/PanelManager.h", "appearance/CharacterPreview.h"),
        ]
        for what, into, included in cases:
            with self.subTest(what):
                self.repo.close()
                self.repo = RepoCopy()
                self.repo.append(into, '\n#include "%s"\n' % included)
                code, out = self.check()
                self.assertEqual(code, 1, out)
                self.assertIn("%s -> %s goes against the layer order" % (into, included), out)

    def test_a_known_include_that_is_gone_fails(self):
        with open(self.repo.path("tools/layers_known.txt"), encoding="utf-8") as f:
            known = [line for line in f.read().splitlines() if line and not line.startswith("#")]
        self.assertTrue(known)
        self.repo.append("tools/layers_known.txt", "src/core/TimeManager.h -> level/GameManager.h\n")
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn("src/core/TimeManager.h -> level/GameManager.h no longer happens", out)

    def test_a_folder_outside_the_order_fails(self):
        os.makedirs(self.repo.path("src/minigames"))
        with open(self.repo.path("src/minigames/Darts.cpp"), "w", encoding="utf-8") as f:
            f.write('#include "core/EventManager.h"\n')
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn("src/minigames is in no layer", out)

    def test_includes_downward_and_within_a_folder_pass(self):
        self.repo.append("src/level/GameManager.h", '\n#include "core/EventManager.h"\n#include "level/SimpleDoor.h"\n')
        code, out = self.check()
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
