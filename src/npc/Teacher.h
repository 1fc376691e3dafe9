#pragma once
// Teacher: the character of a teacher, and of the maid. As a body it behaves exactly as a student's:
// carried, put down, got rid of (ICorpse). Its tree is the teacher's or the maid's agent beside it.

#include "npc/Character.h"

namespace hp {

class Teacher : public Character, public ICorpse {
    HP_COMPONENT(Teacher)
public:
    void OnPickUp() override { PickUpCorpse(); }
    void OnDropDown() override { DropDownCorpse(); }
    void OnDispose() override { Character::OnDispose(); }
    void OnDismemberedBody() override {}
};

} // namespace hp
