// What shows the emulated PC to a person (or to a test) and brings its keys.
#pragma once
#include <cstdint>

namespace pc {

class Machine;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Show the visible state: the text cells and cursor in a text mode, the
    // visual graphics page and palette in mode 0x10.
    virtual void present(const Machine& m) = 0;
    // Bring waiting input into m.keyboard. With wait set, block until at least
    // one key arrived (or the program must end: then throw ProgramEnd).
    virtual void pump_input(Machine& m, bool wait) = 0;
    virtual void bell() {}
    // Whether this display counts as a colour EGA/VGA with 256 KB.
    virtual bool has_graphics() const { return false; }
    // Rows the 43/50-line mode gives: 43 (EGA) or 50 (VGA).
    virtual int tall_mode_rows() const { return 43; }
    // Give the real display back (terminal modes, window). Idempotent.
    virtual void restore() {}
};

} // namespace pc
