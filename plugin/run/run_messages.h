// How the run reaches the user: warning and error boxes in the plug-in,
// stderr on the command line. Only called outside the per-pixel path.
#pragma once

namespace tessel {

class RunMessageSink {
public:
    virtual ~RunMessageSink() = default;
    // A warning box owned by the host window ("text" with caption "title").
    virtual void showWarning(const char* text, const char* title) = 0;
    // The "Tessaline Error" box with a stop icon.
    virtual void showError(const char* text) = 0;
};

}  // namespace tessel
