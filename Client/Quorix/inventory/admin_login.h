// The administrator login: the client keeps the crypt(3) hash of the
// accepted password for the current server connection and sends it, with
// the fixed administrator user name, in every licence request. The password
// itself never leaves the PC; the server compares hashes.
//
// Login states: logged out (the hash is empty) at start, after a failed
// login and after the server watchdog expired (the server was lost);
// logged in (the hash is kept) after the server accepted a login. Nothing is
// written to disk.
//
// A window asks the server on a worker (Start), so that it goes on
// answering while the server takes its time (a server answers wrong
// passwords ever more slowly); the result reaches it through the notice.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Client/Quorix/link/background_request.h"
#include "Client/Quorix/inventory/request_channel.h"
#include "Client/Quorix/inventory/server_target.h"

namespace quorix::client {

// The user name and password hash of a licence request, copied on the UI
// thread when the request starts: a worker never reads the shared login.
struct AdminCredentials {
  std::string userName;
  std::string passwordHash;
};

// AdminUserName: the fixed administrator user name the server's password
// file holds.
const std::string& AdminUserName();
// AdminPasswordHash: the hash of the current login, empty when logged out
// (kept by the server link, which empties it when the server is lost).
std::string AdminPasswordHash();
void SetAdminPasswordHash(const std::string& hash);
// The user name and the current hash.
AdminCredentials CurrentAdminCredentials();

enum class LoginResult {
  Accepted,
  SocketFailed,     // "Socket Error. Unable to initialize."
  ConnectFailed,    // "Socket Error. Unable to Connect."
  BlockFailed,      // the login block cannot be built: "Error in sending data"
  NotResponding,    // a send failed, the reply was cut short or carried another code
  WrongPassword,    // 0xFFFC
  UnknownUser,      // 0xFFFD
  UnexpectedError,  // any other refusal (0xFFFE: a server error)
};

// The box of a result: its text and icon (the three refusals have none);
// no text for Accepted.
RequestMessage loginMessage(LoginResult result);

// One VALIDATE_PASSWORD exchange: the code, then the login block in a
// second write; the echoed code and the result word. Blocks the caller
// until the server answers or a step's deadline passes.
LoginResult ValidatePassword(const ServerTarget& target, const std::string& userName, const std::string& hash);
// The server's answer to VALIDATE_PASSWORD once the request went out: the
// echoed code and the result word. Closes the channel.
LoginResult ReceiveLoginReply(RequestChannel& channel);

class CAdminLogin {
 public:
  explicit CAdminLogin(std::function<ServerTarget()> target = CurrentServerTarget) : target_(std::move(target)) {}
  virtual ~CAdminLogin() = default;

  // Replaces the text by its traditional DES crypt(3) hash with the salt
  // "QZ" (only the first 8 characters count): 13 characters. 1 on success;
  // 0 with the text emptied when no hash could be made, so a password is
  // never sent in the clear.
  static int HashPassword(std::string& text);

  // 1 when the server accepted the pair; 0 otherwise, after a message box
  // (through the client's one message-box interface) that says why. Blocks
  // the caller until the server answers or a step's deadline passes.
  int Login(const std::string& userName, const std::string& passwordHash);

  // The same exchange on a worker of its own; notice runs on the worker
  // when it ends and must only queue a message for the UI thread, whose
  // handler then calls OnLoginDone. false when nothing started (one runs,
  // or no thread could be made).
  bool Start(const std::string& userName, const std::string& passwordHash, std::function<void()> notice);
  // On the UI thread: the result of the exchange that ended; none while it
  // runs or when none ran.
  std::optional<LoginResult> OnLoginDone() { return request_.collect(); }
  bool busy() const { return request_.running(); }
  // Forgets an exchange under way: its result and notice never come.
  void Abandon() { request_.abandon(); }

 private:
  std::function<ServerTarget()> target_;
  BackgroundRequest<LoginResult> request_;
};

}  // namespace quorix::client
