/*
 * Checks how Qt mouse, wheel and key events are turned into Win32 window messages, by building
 * each event in memory and comparing the message number, wParam and lParam. Each test walks a
 * table of cases: the converter's result must match the mapped column, and the message is compared
 * only where that column is true. The tests open no window and run no event loop; their events
 * name input devices that the tests make themselves. The expected codes are written as plain
 * numbers, so the tables do not lean on the constants of the code under test.
 */
#include "platform/messages/input_messages.h"

#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>

namespace {

// One row of the mouse table. The fields before mapped build the event; those after it are read
// only when mapped is true, so rows that give no message fill them with zeros.
struct MouseCase {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;  // after the event
    Qt::KeyboardModifiers modifiers;
    QPoint point;
    bool mapped;
    UINT message;
    UINT_PTR wParam;
    // The x coordinate is in the low word and y in the high word: {5, 7} gives (7 << 16) | 5 =
    // 0x00070005.
    LONG_PTR lParam;
};

TEST(InputMessagesTest, ButtonEventsBecomeButtonMessagesWithHeldStateAndPoint) {
    // wParam is built from what is held after the event: 0x0001 left, 0x0002 right, 0x0004 Shift,
    // 0x0008 Ctrl, 0x0010 middle. A middle press with Ctrl is therefore 0x0010 | 0x0008 = 0x0018,
    // and a release leaves out its own button. Negative coordinates are cut to 16 bits each: -3
    // becomes 0xFFFD and -4 becomes 0xFFFC, so lParam is 0xFFFCFFFD, with no sign carried into the
    // bits above.
    const MouseCase cases[] = {
        {"left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {5, 7}, true, 0x0201, 0x0001, 0x00070005},
        {"left release", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, {5, 7}, true, 0x0202, 0, 0x00070005},
        {"right press", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier, {1, 2}, true, 0x0204, 0x0002, 0x00020001},
        {"right release with shift", QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier, {300, 200}, true, 0x0205, 0x0004, (200 << 16) | 300},
        {"middle press with control", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, Qt::ControlModifier, {0, 0}, true, 0x0207, 0x0018, 0},
        {"middle release", QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier, {0, 0}, true, 0x0208, 0, 0},
        {"double click is a second press", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {3, 4}, true, 0x0201, 0x0001, 0x00040003},
        {"release with another button held", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton, Qt::NoModifier, {3, 4}, true, 0x0202, 0x0002, 0x00040003},
        {"left of and above the window", QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, {-3, -4}, true, 0x0205, 0, 0xFFFCFFFD},
        {"a side button", QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, Qt::NoModifier, {1, 1}, false, 0, 0, 0},
        {"a move", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, {1, 1}, false, 0, 0, 0},
    };
    // A device of the test's own: without an application, Qt would make a process-wide one
    // that is never freed.
    const QPointingDevice mouse;
    for (const MouseCase& c : cases) {
        // The same point serves as local and global position, and it is handed to the converter
        // once more as an argument of its own.
        const QMouseEvent event(c.type, QPointF(c.point), QPointF(c.point), c.button, c.held, c.modifiers, &mouse);
        WindowMessage message;
        // A wrong result ends the test, since the fields compared below would then mean nothing.
        // The field checks only record a failure, so the remaining rows still run.
        ASSERT_EQ(MessageOfMouseEvent(event, c.point, &message), c.mapped) << c.name;
        if (!c.mapped) continue;
        EXPECT_EQ(message.message, c.message) << c.name;
        EXPECT_EQ(message.wParam, c.wParam) << c.name;
        EXPECT_EQ(message.lParam, c.lParam) << c.name;
    }
}

// A notch is 120; the turn rides signed in wParam's high word beside the held state, and
// lParam is the point on the screen.
TEST(InputMessagesTest, WheelTurnsBecomeMouseWheelMessagesWithTheTurnAndTheScreenPoint) {
    // There are no columns for the message number and lParam, because they are the same for every
    // row that gives a message.
    struct WheelCase {
        const char* name;
        QPoint turn;
        Qt::KeyboardModifiers modifiers;
        bool mapped;
        UINT_PTR wParam;
    };
    // The turn is stored as a 16-bit two's complement number: -240 is 0x10000 - 240 = 0xFF10. A
    // turn that does not fit is held at the limit: 40000 becomes 0x7FFF, where plain truncation
    // would give 0x9C40 and read as a turn the other way. With no vertical part the horizontal one
    // is used, so {-120, 0} gives 0xFF88.
    const WheelCase cases[] = {
        {"a notch away", {0, 120}, Qt::NoModifier, true, UINT_PTR{120} << 16},
        {"two notches toward", {0, -240}, Qt::NoModifier, true, UINT_PTR{0xFF10} << 16},
        {"a fine turn with control", {0, 15}, Qt::ControlModifier, true, (UINT_PTR{15} << 16) | 0x0008},
        {"sideways only", {-120, 0}, Qt::NoModifier, true, UINT_PTR{0xFF88} << 16},
        {"beyond a word", {0, 40000}, Qt::NoModifier, true, UINT_PTR{0x7FFF} << 16},
        {"no turn", {0, 0}, Qt::NoModifier, false, 0},
    };
    const QPointingDevice mouse;
    const QPointF local(7, 9);
    // Kept different from the local position so that lParam shows which one was used: the local
    // point would give (9 << 16) | 7.
    const QPointF global(1000, 700);
    for (const WheelCase& c : cases) {
        // The pixel delta is left null, so the turn can come only from the angle delta.
        const QWheelEvent event(local, global, QPoint(), c.turn, Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false,
                                Qt::MouseEventNotSynthesized, &mouse);
        WindowMessage message;
        ASSERT_EQ(MessageOfWheelEvent(event, &message), c.mapped) << c.name;
        if (!c.mapped) continue;
        // This is WM_MOUSEWHEEL, expected for the sideways row as well as the vertical ones.
        EXPECT_EQ(message.message, 0x020Au) << c.name;
        EXPECT_EQ(message.wParam, c.wParam) << c.name;
        EXPECT_EQ(message.lParam, (700 << 16) | 1000) << c.name;
    }
}

// One row of the key table. It has no text column: these events carry an empty text, so the result
// rests on type, key, modifiers and repeat alone.
struct KeyCase {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool repeat;
    bool mapped;
    UINT message;
    UINT_PTR wParam;
    LONG_PTR lParam;
};

// Bit 29 of a key message's lParam: Alt is down.
constexpr LONG_PTR kAlt = LONG_PTR{1} << 29;
// Bit 30: the key was already down before this message, which is true of an automatic repeat and
// of every release.
constexpr LONG_PTR kWasDown = LONG_PTR{1} << 30;
// Bit 31: the key is going up. The shift is done in LONG_PTR because the bit would land on the
// sign of a 32-bit int.
constexpr LONG_PTR kUp = LONG_PTR{1} << 31;

TEST(InputMessagesTest, KeysBecomeKeyMessagesWithAltAsSystemKeys) {
    // Alt selects the system messages: 0x0104 and 0x0105 in place of 0x0100 and 0x0101. The low
    // word of lParam is a repeat count of 1, so Alt+Enter held is 1 | 1 << 29 | 1 << 30 =
    // 0x60000001. Both Enter keys share code 0x0D, and Shift does not change a letter's code. The
    // last two rows have neither a virtual-key code nor a text, so no message comes out.
    const KeyCase cases[] = {
        {"Alt+Enter", QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier, false, true, 0x0104, 0x0D, 1 | kAlt},
        {"Alt+Enter on the keypad", QEvent::KeyPress, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, false, true, 0x0104, 0x0D, 1 | kAlt},
        {"Alt+Enter held", QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier, true, true, 0x0104, 0x0D, 1 | kAlt | kWasDown},
        {"Alt+Enter released", QEvent::KeyRelease, Qt::Key_Return, Qt::AltModifier, false, true, 0x0105, 0x0D, 1 | kAlt | kWasDown | kUp},
        {"Enter", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, true, 0x0100, 0x0D, 1},
        {"Enter released", QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, true, 0x0101, 0x0D, 1 | kWasDown | kUp},
        {"Alt", QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, false, true, 0x0104, 0x12, 1 | kAlt},
        {"letter", QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, false, true, 0x0100, 0x4D, 1},
        {"shifted letter", QEvent::KeyPress, Qt::Key_M, Qt::ShiftModifier, false, true, 0x0100, 0x4D, 1},
        {"digit", QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, false, true, 0x0100, 0x37, 1},
        {"F5", QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, false, true, 0x0100, 0x74, 1},
        {"Escape", QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, false, true, 0x0100, 0x1B, 1},
        {"space", QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, true, 0x0100, 0x20, 1},
        {"left arrow", QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, false, true, 0x0100, 0x25, 1},
        {"page down", QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, false, true, 0x0100, 0x22, 1},
        {"a letter without a code", QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, false, false, 0, 0, 0},
        {"a media key", QEvent::KeyPress, Qt::Key_VolumeUp, Qt::NoModifier, false, false, 0, 0, 0},
    };
    const QInputDevice keyboard;
    for (const KeyCase& c : cases) {
        // The three zeros are the native scan code, virtual key and modifiers; with nothing in
        // them, the code has to be worked out from the Qt key.
        const QKeyEvent event(c.type, c.key, c.modifiers, 0, 0, 0, QString(), c.repeat, 1, &keyboard);
        WindowMessage message;
        ASSERT_EQ(MessageOfKeyEvent(event, &message), c.mapped) << c.name;
        if (!c.mapped) continue;
        EXPECT_EQ(message.message, c.message) << c.name;
        EXPECT_EQ(message.wParam, c.wParam) << c.name;
        EXPECT_EQ(message.lParam, c.lParam) << c.name;
    }
}

// What the keyboard's layout makes of a key is its text: a character without a virtual-key
// code arrives as that character, as it is pressed.
TEST(InputMessagesTest, CharactersWithoutACodeBecomeCharacterMessagesAsTheyArePressed) {
    // Adds the text to the columns of the key table, because here it decides the outcome:
    // Key_Eacute gives nothing without a text, but WM_CHAR (0x0102) with 0xE9 when its text is
    // that one character. A release, Ctrl, Alt, a control character or a text of two characters
    // gives no message. A key with a code of its own ignores the text: M with "m" stays 0x0100
    // with 0x4D.
    const struct {
        const char* name;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char16_t* text;
        bool repeat;
        bool mapped;
        UINT message;
        UINT_PTR wParam;
        LONG_PTR lParam;
    } cases[] = {
        {"greater than", QEvent::KeyPress, Qt::Key_Greater, Qt::ShiftModifier, u">", false, true, 0x0102, '>', 1},
        {"less than held", QEvent::KeyPress, Qt::Key_Less, Qt::ShiftModifier, u"<", true, true, 0x0102, '<', 1 | kWasDown},
        {"a letter without a code", QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, u"\u00E9", false, true, 0x0102, 0xE9, 1},
        {"slash on the keypad", QEvent::KeyPress, Qt::Key_Slash, Qt::KeypadModifier, u"/", false, true, 0x0102, '/', 1},
        {"asterisk, shifted", QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier, u"*", true, true, 0x0102, '*', 1 | kWasDown},
        {"released", QEvent::KeyRelease, Qt::Key_Greater, Qt::ShiftModifier, u">", false, false, 0, 0, 0},
        {"with Ctrl", QEvent::KeyPress, Qt::Key_Greater, Qt::ShiftModifier | Qt::ControlModifier, u">", false, false, 0, 0, 0},
        {"with Alt", QEvent::KeyPress, Qt::Key_Greater, Qt::ShiftModifier | Qt::AltModifier, u">", false, false, 0, 0, 0},
        {"a control character", QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"\u0001", false, false, 0, 0, 0},
        {"two characters", QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"ab", false, false, 0, 0, 0},
        {"a key with a code keeps it", QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, u"m", false, true, 0x0100, 0x4D, 1},
    };
    const QInputDevice keyboard;
    for (const auto& c : cases) {
        const QKeyEvent event(c.type, c.key, c.modifiers, 0, 0, 0, QString::fromUtf16(c.text), c.repeat, 1, &keyboard);
        WindowMessage message;
        ASSERT_EQ(MessageOfKeyEvent(event, &message), c.mapped) << c.name;
        if (!c.mapped) continue;
        EXPECT_EQ(message.message, c.message) << c.name;
        EXPECT_EQ(message.wParam, c.wParam) << c.name;
        EXPECT_EQ(message.lParam, c.lParam) << c.name;
    }
}

}  // namespace
