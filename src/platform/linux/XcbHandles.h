#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Owning handles for xcb: a connection closed when it goes, and replies (and events) freed when they go.
namespace Xcb {

struct Disconnect
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace Xcb
