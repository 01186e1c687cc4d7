/*
 * Splits a Host value into name and port, checks that the name is localhost or a numeric address,
 * and compares the port with the server's. The origin check runs the host check first, then wants
 * an exact, case-sensitive match.
 */
#include "tools/PageOrigin.h"

#include <arpa/inet.h>
#include <strings.h>

bool IsOwnHost(const std::string &host, int port) {
    std::string name, portText;
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos || close + 1 >= host.size() || host[close + 1] != ':') return false;
        name = host.substr(1, close - 1);
        portText = host.substr(close + 2);
        in6_addr a6;
        if (inet_pton(AF_INET6, name.c_str(), &a6) != 1) return false;
    } else {
        size_t colon = host.find(':');
        // A second colon means an IPv6 address without brackets, whose port could not be told from
        // its last group.
        if (colon != std::string::npos && host.find(':', colon + 1) != std::string::npos) return false;
        name = host.substr(0, colon);
        // A browser leaves out the port of http when it is 80.
        portText = colon == std::string::npos ? std::string("80") : host.substr(colon + 1);
        in_addr a4;
        if (strcasecmp(name.c_str(), "localhost") != 0 && inet_pton(AF_INET, name.c_str(), &a4) != 1) return false;
    }
    // The port as the browser writes it: digits, no sign, no leading zero.
    if (portText.empty() || portText.size() > 5 || portText[0] == '0') return false;
    for (char c : portText)
        if (c < '0' || c > '9') return false;
    // At most five digits get here, so stoi can neither throw nor overflow.
    return std::stoi(portText) == port;
}

bool IsOwnOrigin(const std::string &origin, const std::string &host, int port) {
    return IsOwnHost(host, port) && origin == "http://" + host;
}
