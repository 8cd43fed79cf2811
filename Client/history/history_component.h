// What the Chronivo library asks of the history component, as C++ calls: a
// fresh instance per step, created by a factory. The real factory loads the
// registered component; tests script one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorix::history {

class HistoryComponent {
 public:
  virtual ~HistoryComponent() = default;
  virtual void putPort(int port) = 0;
  virtual void putServerName(const std::string& server) = 0;
  // The number of names (negative on failure) and the names.
  virtual int listServers(std::vector<std::string>& names) = 0;
  // The number of 446-byte database records (negative on failure) and their bytes.
  virtual int listDatabases(const std::string& name, const std::string& password, const std::string& password2,
                            std::vector<std::uint8_t>& records) = 0;
  // The number of 308-byte item records (negative on failure) and their bytes.
  virtual int queryItems(const std::string& database, const std::string& user, const std::string& password,
                         const std::string& filter, int filterLength, std::vector<std::uint8_t>& records) = 0;
  // The status (-406 on success) and three texts.
  virtual int fetchItem(const std::string& database, const std::string& user, const std::string& password,
                        std::uint32_t itemId, std::string& text1, std::string& text2, std::string& text3) = 0;
};

class HistoryComponentFactory {
 public:
  virtual ~HistoryComponentFactory() = default;
  // A new instance; null with the system's text for the error when the
  // component cannot be created.
  virtual std::unique_ptr<HistoryComponent> create(std::string& failure) = 0;
};

// The factory of the registered component "Orvane.Daybook".
std::unique_ptr<HistoryComponentFactory> makeRegisteredComponentFactory();

}  // namespace quorix::history
