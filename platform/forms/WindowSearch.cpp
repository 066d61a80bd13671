/*
 * Searches the X window tree over a connection of its own. It lists every window below the roots,
 * keeps those whose class matches, then compares their titles and returns the first match in tree
 * order. Requests go out in batches before their replies are read, so listing the tree costs about
 * one round trip per level and the class check about one in total.
 */
#include "WindowSearch.h"

#include "CompoundText.h"

#include <QStringDecoder>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace forms {
namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// xcb allocates replies with malloc and leaves them to the caller, so they are released with free
// and not delete.
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&free)>;

// An atom the server does not know stays XCB_ATOM_NONE. It cannot match a property by accident,
// because decodeName() turns away a property of type XCB_ATOM_NONE before comparing types.
struct Atoms {
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
};

Atoms internAtoms(xcb_connection_t* c) {
    // The 1 asks only for atoms that already exist, so the search adds none to the server. All
    // three requests are sent before the first reply is awaited.
    auto cookie = [c](const char* name) { return xcb_intern_atom(c, 1, uint16_t(strlen(name)), name); };
    const auto netWmName = cookie("_NET_WM_NAME");
    const auto utf8String = cookie("UTF8_STRING");
    const auto compoundText = cookie("COMPOUND_TEXT");
    auto atom = [c](xcb_intern_atom_cookie_t pending) {
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, pending, nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    return {atom(netWmName), atom(utf8String), atom(compoundText)};
}

// Every window below the roots, level by level, with the requests of a level sent together.
std::vector<xcb_window_t> allWindows(xcb_connection_t* c) {
    std::vector<xcb_window_t> all, level;
    // The roots only start the walk; they are not in the result themselves.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        level.push_back(it.data->root);
    while (!level.empty()) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t window : level)
            cookies.push_back(xcb_query_tree(c, window));
        std::vector<xcb_window_t> next;
        for (auto cookie : cookies) {
            ReplyPtr<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, cookie, nullptr), &free);
            if (!reply) // the window went away meanwhile
                continue;
            const xcb_window_t* children = xcb_query_tree_children(reply.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(reply.get()));
        }
        // With A and B below the root and C below A, the passes append A and B, then C, then
        // nothing, which ends the loop.
        all.insert(all.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return all;
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    // The length counts 4-byte units, so at most 4096 bytes of a value are fetched. The 0 after
    // the connection leaves the property in place.
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray bytes;
};

Property takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &free);
    // A failed request, an absent property and data in 16 or 32-bit items all become an empty
    // Property, which decodeName() reads as having no name.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8)
        return {};
    // The bytes are copied, since the reply that holds them is freed on return.
    return {reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                    xcb_get_property_value_length(reply.get()))};
}

// WM_CLASS holds the instance and the class name, each ended by a NUL.
QByteArray classPart(const QByteArray& wmClass) {
    // For "xterm", NUL, "XTerm", NUL, instanceEnd is 5, the rest starts at "XTerm" and the result
    // is "XTerm". A missing final NUL is tolerated, a missing first one gives an empty class.
    const qsizetype instanceEnd = wmClass.indexOf('\0');
    if (instanceEnd < 0)
        return {};
    const QByteArray rest = wmClass.mid(instanceEnd + 1);
    const qsizetype classEnd = rest.indexOf('\0');
    return classEnd < 0 ? rest : rest.left(classEnd);
}

// STRING is Latin-1 by the rules, but many programs put UTF-8 there.
std::optional<QString> decodeName(const Property& name, const Atoms& atoms) {
    if (name.type == XCB_ATOM_NONE)
        return std::nullopt;
    if (name.type == atoms.compoundText)
        return decodeCompoundText(name.bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when the result becomes a QString, so this must come before
    // hasError() is asked.
    const QString asUtf8 = utf8(name.bytes);
    // Text marked UTF8_STRING is taken even if malformed. For other types a lone byte E9 is not
    // valid UTF-8 and is read as Latin-1 "é", while C3 A9 is valid and gives the same letter.
    if (name.type == atoms.utf8String || !utf8.hasError())
        return asUtf8;
    return QString::fromLatin1(name.bytes);
}

} // namespace

bool topLevelWindowExists(const QByteArray& wmClass, const QString& title) {
    return findTopLevelWindow(qgetenv("DISPLAY"), wmClass, title).has_value();
}

std::optional<quint32> findTopLevelWindow(const QByteArray& display, const QByteArray& wmClass,
                                          const QString& title) {
    // xcb_connect() would fall back to $DISPLAY for an empty name and search a display the caller
    // did not name.
    if (display.isEmpty())
        return std::nullopt;
    Connection connection(xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    // xcb_connect() returns an object even when it fails, so the error is asked for here, and that
    // object too is released by xcb_disconnect.
    if (xcb_connection_has_error(c))
        return std::nullopt;
    const Atoms atoms = internAtoms(c);
    const std::vector<xcb_window_t> windows = allWindows(c);

    std::vector<xcb_get_property_cookie_t> classCookies;
    classCookies.reserve(windows.size());
    for (xcb_window_t window : windows)
        classCookies.push_back(askProperty(c, window, XCB_ATOM_WM_CLASS));
    std::vector<xcb_window_t> ofClass;
    // classCookies[i] belongs to windows[i]. A window that closed meanwhile yields an empty class.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (classPart(takeProperty(c, classCookies[i]).bytes) == wmClass)
            ofClass.push_back(windows[i]);
    }

    for (xcb_window_t window : ofClass) {
        const auto netName = askProperty(c, window, atoms.netWmName);
        const auto name = askProperty(c, window, XCB_ATOM_WM_NAME);
        // Both replies are taken whichever name matches, so none is left waiting on the
        // connection. A window without a name decodes to nullopt, which differs even from an empty
        // title.
        const bool titled = decodeName(takeProperty(c, netName), atoms) == title;
        if (decodeName(takeProperty(c, name), atoms) == title || titled)
            return window;
    }
    return std::nullopt;
}

} // namespace forms
