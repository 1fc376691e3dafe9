#pragma once
// Student: the character of a student. Its body can be carried, put down and got rid of (ICorpse);
// dismembering it needs nothing of the student itself.

#include "npc/Character.h"

namespace hp {

class Student : public Character, public ICorpse {
    HP_COMPONENT(Student)
public:
    void OnPickUp() override { PickUpCorpse(); }
    void OnDropDown() override { DropDownCorpse(); }
    void OnDispose() override { Character::OnDispose(); }
    void OnDismemberedBody() override {}
};

} // namespace hp
