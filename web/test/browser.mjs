// The web build played in a real browser (Debian's Chromium, headless, WebGL 2 through SwiftShader):
// the page loads and shows the menu, day 1 is started by clicking through the menu as a player does,
// holding a key moves the player (the picture before and after differs far more than the day alone
// changes it), and after a reload the saved game is found in the browser's storage.
//
//   node web/test/browser.mjs [web build folder] [folder for screenshots]
//
// Prints `figure web_startup_to_menu_ms` and `figure web_fps_level_1`.

import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] ?? path.join(here, '../../build/web'));
const shots = path.resolve(process.argv[3] ?? path.join(root, 'screenshots'));
mkdirSync(shots, { recursive: true });

function fail(why) {
  console.error(`web browser test: FAILED: ${why}`);
  process.exit(1);
}

/// Decodes an 8-bit RGB or RGBA PNG (what the browser's screenshots are) into its pixels.
function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) fail('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

/// Share of pixels that differ clearly between two pictures of the same size.
function changed(a, b) {
  const pa = decodePng(a), pb = decodePng(b);
  let n = 0;
  for (let i = 0; i < pa.width * pa.height; ++i) {
    let d = 0;
    for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(pa.pixels[i * pa.channels + k] - pb.pixels[i * pb.channels + k]));
    if (d > 40) ++n;
  }
  return n / (pa.width * pa.height);
}

async function pixel(page, x, y) {
  const png = decodePng(await page.screenshot({ clip: { x, y, width: 1, height: 1 } }));
  return [png.pixels[0], png.pixels[1], png.pixels[2]];
}

async function press(page, x, y) {
  // Held for a few frames: the software-rendered page runs at a handful of frames per second.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.waitForTimeout(250);
  await page.mouse.up();
}

/// Presses (x, y) every two seconds until `done` holds, for at most `seconds`: the menu takes input
/// only once its opening has played, which takes longer at the page's low frame rate.
async function pressUntil(page, x, y, done, seconds, what) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await press(page, x, y);
    await page.waitForTimeout(2000);
    if (await done()) return;
  }
  fail(`${what} did not happen within ${seconds} s`);
}

const freePort = () => new Promise((resolve) => {
  const s = createServer().listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1'], { cwd: root, stdio: 'ignore' });
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const log = [];
try {
  await new Promise((r) => setTimeout(r, 500)); // the server's start
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`page error: ${e.message}`));

  const start = Date.now();
  await page.goto(`http://127.0.0.1:${port}/index.html`);
  const menu = page.waitForEvent('console', { predicate: (m) => m.text().includes('Scene Reloaded!'), timeout: 90000 });
  await page.waitForFunction(() => window.hallpassReady === true, null, { timeout: 90000 });
  await menu;
  const toMenu = Date.now() - start;
  console.log(`figure web_startup_to_menu_ms ${toMenu} ms`);
  await page.waitForTimeout(1500);
  writeFileSync(path.join(shots, 'menu.png'), await page.screenshot());

  // Day 1, then the load window's "Go" (its green button).
  const green = ([r, g, b]) => g > 110 && g > r + 40 && g > b + 40;
  await pressUntil(page, 200, 260, async () => green(await pixel(page, 690, 415)), 60, 'the day\'s load window');
  const level = page.waitForEvent('console', { predicate: (m) => m.text().includes('Scene Reloaded!'), timeout: 120000 });
  await pressUntil(page, 690, 415, async () => !green(await pixel(page, 690, 415)), 30, 'the load of day 1');
  await level;
  await page.waitForTimeout(8000); // the day switches on 2 s of game time after its scene
  const fps = await page.evaluate(() => new Promise((resolve) => {
    let n = 0; const t = performance.now();
    const frame = () => (++n === 30 ? resolve(30000 / (performance.now() - t)) : requestAnimationFrame(frame));
    requestAnimationFrame(frame);
  }));
  console.log(`figure web_fps_level_1 ${fps.toFixed(1)} fps`);

  // Standing still the picture changes a little (people walk, the clock); walking moves the view.
  await page.locator('#canvas').focus();
  const still0 = await page.screenshot();
  await page.waitForTimeout(1500);
  const still1 = await page.screenshot();
  await page.keyboard.down('w');
  await page.waitForTimeout(2500);
  await page.keyboard.up('w');
  const walked = await page.screenshot();
  writeFileSync(path.join(shots, 'day1-before.png'), still1);
  writeFileSync(path.join(shots, 'day1-after.png'), walked);
  const idle = changed(still0, still1), moved = changed(still1, walked);
  console.log(`web browser test: standing changed ${(100 * idle).toFixed(1)} % of the picture, walking ${(100 * moved).toFixed(1)} %`);
  if (!(moved > 0.05 && moved > 3 * idle)) fail('holding W did not move the player');

  // The start-up wrote the save; it was copied to IndexedDB and is there after a reload.
  const saves = await page.evaluate(() => window.hallpassSaves ?? 0);
  if (saves < 1) fail('the game never stored its save in the browser');
  await page.reload();
  await page.waitForFunction(() => window.hallpassReady === true, null, { timeout: 90000 });
  const saved = await page.evaluate(() => {
    try { return Module.FS.stat('/data/playerData.dat').size; } catch { return -1; }
  });
  if (saved <= 0) fail('after a reload the browser holds no saved game');
  console.log(`web browser test: passed (menu after ${toMenu} ms, ${saves} saves stored, save of ${saved} bytes kept over a reload)`);
} catch (e) {
  console.error(log.slice(-30).join('\n'));
  fail(e.message);
} finally {
  await browser.close();
  server.kill();
}
