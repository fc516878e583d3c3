// The serial ports as the machine configuration describes them.
#include "platform/host/serial_ports.h"

#include <string>

#include "platform/line.h"
#include "platform/host/line_child.h"
#include "platform/host/line_device.h"
#include "platform/host/line_tcp.h"
#include "platform/machine.h"
#include "modem/modem.h"
#include "platform/uart.h"

namespace korv {
namespace {

constexpr uint16_t kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int kIrqs[4] = {4, 3, 4, 3};

std::string portKey(int port, std::string_view suffix = "") {
  return "com" + std::to_string(port) + std::string(suffix);
}

}  // namespace

std::shared_ptr<LineBackend> makeLineBackend(Machine& machine, std::string_view value, std::string& error) {
  std::string s(value);
  auto after = [&](std::string_view prefix) { return s.substr(prefix.size()); };
  if (s.empty() || s == "none") return nullptr;
  if (s == "modem") return std::make_shared<Modem>(machine);
  if (s.rfind("tcp:", 0) == 0) return std::make_shared<TcpLine>(machine, after("tcp:"));
  if (s.rfind("exec:", 0) == 0) return std::make_shared<ChildProcessLine>(after("exec:"));
  if (s.rfind("serial:", 0) == 0 || s.rfind("/dev/", 0) == 0) {
    // A device that cannot be opened leaves the port without a UART, so the program reports
    // "No hardware for port" instead of talking to a dead line.
    auto device = std::make_shared<DeviceLine>(s.rfind("serial:", 0) == 0 ? after("serial:") : s);
    if (!device->isOpen()) {
      error = device->error();
      return nullptr;
    }
    return device;
  }
  error = "unknown line \"" + s + "\" (use none, modem, tcp:HOST:PORT, serial:DEVICE or exec:COMMAND)";
  return nullptr;
}

void installSerialPorts(Machine& machine) {
  for (int port = 1; port <= 4; ++port) {
    std::string value = machine.config().get(portKey(port), port == 1 ? "modem" : "none");
    std::string error;
    std::shared_ptr<LineBackend> line = makeLineBackend(machine, value, error);
    if (line) attachLine(machine, port, std::move(line));
  }
}

void attachLine(Machine& machine, int port, std::shared_ptr<LineBackend> line) {
  if (port < 1 || port > 4 || !line) return;
  // A port has one UART: a new line replaces the old one with its UART.
  if (IoDevice* old = machine.bus().deviceAt(kBases[port - 1])) machine.destroyDevice(old);
  bool pace = machine.config().flag(portKey(port, ".pace"), false);
  auto uart = std::make_unique<Uart>(machine, kIrqs[port - 1], std::move(line), pace);
  machine.bus().mapDevice(kBases[port - 1], 8, uart.get());
  machine.adoptDevice(std::move(uart));
}

}  // namespace korv
