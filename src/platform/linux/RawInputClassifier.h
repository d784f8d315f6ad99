#pragma once

#include <QList>
#include <QSet>

#include <cstdint>

// Decides which XInput2 raw events count as the user's presence, and follows the Alt keys from the same
// events, since raw events carry no modifier state. Counted: pointer motion, the release of the left or right
// button, one event per wheel notch (the press of buttons 4 to 7), and the release of a key typed while no
// Alt key is down, F10 excepted. Everything else is ignored: presses (auto-repeat included), the middle and
// extra buttons, device changes, every key while Alt is down and the release of an Alt key itself.
class RawInputClassifier
{
public:
    // XInput2 event types (the GE event_type field) this class knows.
    enum EventType
    {
        DeviceChanged = 1,
        RawKeyPress = 13,
        RawKeyRelease = 14,
        RawButtonPress = 15,
        RawButtonRelease = 16,
        RawMotion = 17,
    };

    // The decision for one event, given whether an Alt key is down and whether the key is F10.
    static bool IsCounted(int type, std::uint32_t detail, bool altHeld, bool isF10);

    // The keycodes whose core mapping holds the keysym in any column. keysyms holds keysymsPerKeycode entries
    // per keycode, from minKeycode upward (the layout of the core GetKeyboardMapping reply).
    static QList<std::uint32_t> KeycodesOf(const QList<std::uint32_t>& keysyms, int keysymsPerKeycode, int minKeycode,
                                           std::uint32_t keysym);

    static constexpr std::uint32_t XK_Alt_L = 0xffe9;
    static constexpr std::uint32_t XK_Alt_R = 0xffea;
    static constexpr std::uint32_t XK_F10 = 0xffc7;

    // The keycodes of the Alt keys and of F10 in the current keymap. Alt keys already down stay down.
    void SetKeys(const QList<std::uint32_t>& altKeycodes, const QList<std::uint32_t>& f10Keycodes);
    // Classifies one event (against the Alt state before it) and then follows the Alt keys.
    bool Count(int type, std::uint32_t detail);
    bool AltHeld() const { return !m_altDown.isEmpty(); }
    // Forgets the keys held down, for a watch that starts again after missing events.
    void ResetKeyState();

private:
    QSet<std::uint32_t> m_altKeys;
    QSet<std::uint32_t> m_f10Keys;
    QSet<std::uint32_t> m_altDown;
};
