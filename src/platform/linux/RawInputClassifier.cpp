#include "RawInputClassifier.h"

namespace {
constexpr std::uint32_t LeftButton = 1;
constexpr std::uint32_t RightButton = 3;
constexpr std::uint32_t FirstWheelButton = 4;
constexpr std::uint32_t LastWheelButton = 7;

bool isWheel(std::uint32_t button)
{
    return button >= FirstWheelButton && button <= LastWheelButton;
}
} // namespace

bool RawInputClassifier::IsCounted(int type, std::uint32_t detail, bool altHeld, bool isF10)
{
    switch (type) {
    case RawMotion:
        return true;
    case RawButtonRelease:
        return detail == LeftButton || detail == RightButton;
    case RawButtonPress:
        // A wheel notch comes as a press and a release of the same button: the press stands for the notch.
        return isWheel(detail);
    case RawKeyRelease:
        // Keys typed with Alt and F10 belong to menus and window commands, not to typing.
        return !altHeld && !isF10;
    default:
        return false;
    }
}

QList<std::uint32_t> RawInputClassifier::KeycodesOf(const QList<std::uint32_t>& keysyms, int keysymsPerKeycode,
                                                    int minKeycode, std::uint32_t keysym)
{
    QList<std::uint32_t> keycodes;
    if (keysymsPerKeycode <= 0 || minKeycode < 0)
        return keycodes;
    for (qsizetype i = 0; i < keysyms.size(); ++i) {
        if (keysyms[i] != keysym)
            continue;
        const auto keycode = static_cast<std::uint32_t>(minKeycode + i / keysymsPerKeycode);
        if (!keycodes.contains(keycode))
            keycodes.append(keycode);
    }
    return keycodes;
}

void RawInputClassifier::SetKeys(const QList<std::uint32_t>& altKeycodes, const QList<std::uint32_t>& f10Keycodes)
{
    m_altKeys = QSet<std::uint32_t>(altKeycodes.begin(), altKeycodes.end());
    m_f10Keys = QSet<std::uint32_t>(f10Keycodes.begin(), f10Keycodes.end());
}

bool RawInputClassifier::Count(int type, std::uint32_t detail)
{
    // The release of an Alt key belongs to Alt as well, also one that comes without its press (the press
    // came before the watch started, or a tool releases the key twice).
    const bool altKey = (type == RawKeyPress || type == RawKeyRelease) && m_altKeys.contains(detail);
    const bool counted = IsCounted(type, detail, AltHeld() || altKey, m_f10Keys.contains(detail));
    if (type == RawKeyPress && m_altKeys.contains(detail))
        m_altDown.insert(detail);
    else if (type == RawKeyRelease)
        m_altDown.remove(detail); // also a key that stopped being Alt while it was down
    return counted;
}

void RawInputClassifier::ResetKeyState()
{
    m_altDown.clear();
}
