#pragma once

namespace zep {

class Screen;

// Where the screen model shows itself. The screen calls `present` once at the end of every
// operation (or of a batch of them); the display makes the visible picture match the model
// before it returns.
class Display {
public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display() = default;

    virtual void present(const Screen& screen) = 0;
    // A short beep (control code 7, a refused key in line input).
    virtual void beep() = 0;
};

}  // namespace zep
