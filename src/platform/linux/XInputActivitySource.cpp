/*
 * Reports user input anywhere on the X display as activity(). start() selects raw events, stores
 * the extension's opcode and loads the key map into m_classifier. From then on nativeEventFilter()
 * passes each raw event to the classifier, which decides whether it counts, and reloads the map
 * when the keyboard mapping changes. Events are only observed, so Qt still receives them.
 */
#include "XInputActivitySource.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <vector>

namespace {
constexpr std::uint32_t RawInputMask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                                       XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                       XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;

// Selects the raw events of all master devices on one root window.
xcb_void_cookie_t SelectRawEvents(xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask)
{
    // The request expects the mask words directly after the header, so both sit in one struct. The
    // 1 in the header is the mask length in 32-bit words.
    struct
    {
        xcb_input_event_mask_t header;
        std::uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    return xcb_input_xi_select_events_checked(connection, root, 1, &selection.header);
}
} // namespace

XInputActivitySource::XInputActivitySource(QObject* parent)
    : InputActivitySource(parent), m_selection(&xcb_input_id, SelectRawEvents, this)
{}

XInputActivitySource::~XInputActivitySource()
{
    stop();
}

bool XInputActivitySource::start()
{
    if (m_selection.IsActive())
        return true;
    const xcb_query_extension_reply_t* extension = m_selection.Start(RawInputMask);
    if (!extension)
        return false;
    // XInput2 events arrive as generic events that carry this opcode, so it is stored here for the
    // filter to compare.
    m_xinputOpcode = extension->major_opcode;
    readKeymap();
    m_classifier.ResetKeyState();
    return true;
}

void XInputActivitySource::stop()
{
    m_selection.Stop();
}

// Tells the classifier which keycodes produce Alt and F10, as raw events carry keycodes and not
// symbols. Needs an active selection for its connection, and waits for the server's reply.
void XInputActivitySource::readKeymap()
{
    xcb_connection_t* connection = m_selection.Connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    // Both ends are included: keycodes 8 to 255 make 248, which fits the request's 8-bit count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    if (!reply) {
        // Without a map no keycode is known as Alt or F10, and old keycodes are not kept.
        m_classifier.SetKeys({}, {});
        return;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
    // Copied because syms points into the reply, which is freed below. The list is flat: with 7
    // symbols per keycode and first keycode 8, entry 14 belongs to keycode 10.
    const QList<std::uint32_t> keysyms(syms, syms + length);
    const int perKeycode = reply->keysyms_per_keycode;
    std::free(reply);

    QList<std::uint32_t> alt = RawInputClassifier::KeycodesOf(keysyms, perKeycode, first, RawInputClassifier::XK_Alt_L);
    alt += RawInputClassifier::KeycodesOf(keysyms, perKeycode, first, RawInputClassifier::XK_Alt_R);
    m_classifier.SetKeys(alt, RawInputClassifier::KeycodesOf(keysyms, perKeycode, first, RawInputClassifier::XK_F10));
}

bool XInputActivitySource::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result)
    if (!m_selection.IsActive() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t responseType = event->response_type & 0x7f;
    if (responseType == XCB_MAPPING_NOTIFY) {
        // Changes of the modifier or pointer mapping leave the keycode symbols as they are, so
        // they need no reload.
        if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request == XCB_MAPPING_KEYBOARD)
            readKeymap();
        return false;
    }
    if (responseType != XCB_GE_GENERIC)
        return false;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    // Other extensions send generic events too, and the opcode tells them apart.
    if (generic->extension != m_xinputOpcode)
        return false;
    // Raw key, button and motion events share one layout for the fields read here.
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    // The detail is a keycode for key events and a button number for button events, so the event
    // type must go with it.
    if (m_classifier.Count(raw->event_type, raw->detail))
        Q_EMIT activity();
    // Never consumed: Qt handles the XInput events it selected itself.
    return false;
}
