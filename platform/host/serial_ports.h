#pragma once
// The PC's serial ports COM1 to COM4: an 8250 UART on the bus for each port that has a line
// backend, built from the machine configuration ("com1" .. "com4"; by default COM1 is the built-in
// modem and COM2 to COM4 have no UART, so nothing answers at their addresses).
//
// Values of "comN": "none"; "modem" (the built-in modem, see modem.h); "tcp:HOST:PORT" (a raw TCP
// connection, carrier while connected); "serial:/dev/ttyS0" or just the device path (a host
// serial device); "exec:COMMAND" (a child process whose standard input and output are the line).
// "comN.pace = on" delivers received bytes no faster than the programmed bit rate.

#include <memory>
#include <string>
#include <string_view>

namespace korv {

class Machine;
class LineBackend;

// Creates the UARTs and line backends that the machine configuration names and maps them on the
// bus. The host machine calls it at start; tests on the sim machine call attachLine instead.
void installSerialPorts(Machine& machine);

// Puts a line backend behind COMn (1-4), with a UART at the port's address. A port gets its line
// once per machine (the first UART mapped at an address is the one that answers).
void attachLine(Machine& machine, int port, std::shared_ptr<LineBackend> line);

// The backend for one "comN" value; nullptr for "none" and for a value it does not know (then
// `error` says why).
std::shared_ptr<LineBackend> makeLineBackend(Machine& machine, std::string_view value, std::string& error);

}  // namespace korv
