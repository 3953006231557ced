// The texts and frames of the help screens, kept apart from the code that
// shows them.
#pragma once

namespace tellux {

// One text topic of help_screen. The frame and its shadow share the left
// and top; `top` counts from the row base (2 on 25 rows, 22 on 43) when
// `from_base` is set.
struct HelpTopic {
    int type, kind;
    const char* title;
    int left, top, width, height;   // frame_window
    bool from_base;
    int shadow_width, shadow_height, shadow_columns, shadow_rows;
    const char* text;
};

// The topic of a type and kind; types 2, 8 and 16 share their topics.
// nullptr when there is none (the observatory screens are not topics).
const HelpTopic* find_help_topic(int type, int kind);
// Every text topic, for checks over all of them.
const HelpTopic* help_topics(int& count);

// Caption of the help frames.
extern const char* const kHelpCaption;
extern const char* const kContextCaption;

// The component topic's key letters, printed over its list.
extern const char* const kComponentKeyLetters;

// Observatory information in text form.
extern const char* const kObservatoryInfoTitle;

// HOME help: title and three pages.
extern const char* const kHomeHelpTitle;
extern const char* const kHomeHelpPage[3];

// Hot-key help for a module (3, 4, 5, 12, 13), with its key symbols filled in.
extern const char* const kHotkeyTitle;
void hotkey_text(int module, char* out, int size);

// Context help menu: the entries (second character the key letter).
struct ContextEntry {
    char letter;
    const char* text;
};
extern const ContextEntry kContextEntries[8];   // V O D P S R C H
extern const char* const kContextTitleFormat;   // two %c: the up and down arrows
// Module name written into the V entry from its tenth character on.
const char* context_module_name(int module);

} // namespace tellux
