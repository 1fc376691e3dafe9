#pragma once
// The death and corpse contracts through which the player's states reach a character without knowing
// its class: IDeath (every Character) and ICorpse (students and teachers, whose bodies can be carried).

namespace hp {

class IDeath {
public:
    virtual ~IDeath() = default;
    /// The player's attack passes 0.
    virtual void OnDieMurder(int deathType) = 0;
    virtual void OnDieAccident(int deathType) = 0;
};

class ICorpse {
public:
    virtual ~ICorpse() = default;
    /// The player lifts the body.
    virtual void OnPickUp() = 0;
    /// The player puts the body down.
    virtual void OnDropDown() = 0;
    /// The body is got rid of: it disappears from the school.
    virtual void OnDispose() = 0;
    virtual void OnDismemberedBody() = 0;
};

} // namespace hp
