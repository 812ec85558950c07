// The score record's TCP connection over POSIX sockets, every wait bounded.
#pragma once

#include <netinet/in.h>

#include <cstddef>

struct NetConnection {
    int socket = -1;
};

// The IPv4 address of a dotted address or a host name, with the port.
bool net_resolve(const char* name, int port, sockaddr_in* address);

// Connects to a name within `connect_timeout_ms`; sends then time out after
// `send_timeout_ms`. TCP_NODELAY is on.
bool net_connect(NetConnection& connection, const char* name, int port, int connect_timeout_ms,
                 int send_timeout_ms);

// The host, else the fallback address.
bool net_connect_server(NetConnection& connection, const char* host, const char* fallback, int port,
                        int connect_timeout_ms, int send_timeout_ms);

// Sends until all is out or a send fails; the count sent.
size_t net_send_all(int socket, const unsigned char* bytes, size_t n);

// True when all n bytes were sent.
bool net_send_exact(NetConnection& connection, const unsigned char* bytes, size_t n);

void net_close(NetConnection& connection);

// Tests replace the host-name lookup (never the network's DNS in tests).
using NetLookup = bool (*)(const char* name, in_addr* out);
void net_set_lookup_hook(NetLookup lookup);
