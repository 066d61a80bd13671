// Stands in for the window manager's part in minimising, since the test display runs none: a
// client asks to be iconified with a WM_CHANGE_STATE message to the root window, and the window
// manager unmaps the window and records its state in WM_STATE (ICCCM 4.1.3 and 4.1.4). The stub
// only watches the root window; it redirects nothing, so windows map and move as without it.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

enum WmState : uint32_t { Withdrawn = 0, Normal = 1, Iconic = 3 };

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
    const auto cookie = xcb_intern_atom(connection, 0, name.size(), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class IconifyStub {
public:
    explicit IconifyStub(xcb_connection_t* connection)
        : connection_(connection), wmState_(internAtom(connection, "WM_STATE")),
          wmChangeState_(internAtom(connection, "WM_CHANGE_STATE")) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // Clients send WM_CHANGE_STATE with either of these masks (Qt with StructureNotify).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    int run() {
        while (auto* raw = xcb_wait_for_event(connection_)) {
            std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
            handle(event.get());
            xcb_flush(connection_);
        }
        return 0; // the display went away
    }

private:
    void handle(const xcb_generic_event_t* event) {
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == wmChangeState_ && message->data.data32[0] == Iconic) {
                xcb_unmap_window(connection_, message->window);
                setState(message->window, Iconic);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (!map->override_redirect)
                setState(map->window, Normal);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            // A client withdraws its window with an unmap and a synthetic UnmapNotify to the root.
            if (synthetic)
                setState(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window, Withdrawn);
            break;
        default:
            break;
        }
    }

    void setState(xcb_window_t window, WmState state) {
        const uint32_t value[2] = {state, XCB_NONE};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, wmState_, wmState_, 32, 2, value);
    }

    xcb_connection_t* connection_;
    xcb_atom_t wmState_;
    xcb_atom_t wmChangeState_;
};

} // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "iconify_stub: cannot open the display\n");
        return 1;
    }
    IconifyStub stub(connection);
    std::puts("ready");
    std::fflush(stdout);
    const int rc = stub.run();
    xcb_disconnect(connection);
    return rc;
}
