// Who may talk to the live page's server. A request must name this machine
// in its Host header: "localhost" or an address literal, with the server's
// port. A name that some DNS server resolves to this machine (DNS rebinding)
// is refused, so a page elsewhere cannot reach the server through the user's
// browser. A command must also come from the page itself: its Origin is
// "http://" followed by that Host.
#pragma once

#include <string>

bool IsOwnHost(const std::string &host, int port);
bool IsOwnOrigin(const std::string &origin, const std::string &host, int port);
