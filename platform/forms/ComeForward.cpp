/*
 * Passes a request from one process to another as an X client message whose type both sides intern
 * from the same name. The sender uses a short-lived connection of its own. The receiver filters
 * the native events of Qt's connection, matches type and window, and emits asked().
 */
#include "ComeForward.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace forms {
namespace {

constexpr char requestTypeName[] = "_KVARSEL_COME_FORWARD";

xcb_atom_t internRequestType(xcb_connection_t* c) {
    // The 0 turns only_if_exists off, so whichever side asks first creates the atom.
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(requestTypeName)), requestTypeName);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                    &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void askToComeForward(const QByteArray& display, quint32 window) {
    if (display.isEmpty())
        return;
    // xcb_connect() returns an object even when it fails, and that one too must go to
    // xcb_disconnect(); the error is asked for separately.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return;
    const xcb_atom_t requestType = internRequestType(c);
    if (requestType == XCB_ATOM_NONE)
        return;

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = requestType;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    // A round trip, so that the request is with the server before the connection closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

ComeForwardRequests::ComeForwardRequests(QWidget* window) : QObject(window), window_(window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    requestType_ = internRequestType(x11->connection());
    qGuiApp->installNativeEventFilter(this);
}

ComeForwardRequests::~ComeForwardRequests() {
    if (requestType_ != XCB_ATOM_NONE)
        qGuiApp->removeNativeEventFilter(this);
}

bool ComeForwardRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events made by SendEvent, as these are: 0xa1 & 0x7f gives 0x21,
    // XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // internalWinId() gives 0 while there is no native window, where winId() would create one from
    // inside the filter.
    if (request->type != requestType_ || request->window != window_->internalWinId())
        return false;
    emit asked();
    return true;
}

} // namespace forms
