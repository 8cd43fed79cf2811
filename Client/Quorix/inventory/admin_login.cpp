#include "Client/Quorix/inventory/admin_login.h"

#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/records/client_codec.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/administrator_account.h"
#include "Common/wire_codes.h"
#include "Platform/processes/password_crypt.h"

namespace quorix::client {

const std::string& AdminUserName() {
  static const std::string name = kAdministratorUserName;
  return name;
}

std::string AdminPasswordHash() {
  ServerLink* link = currentServerLink();
  return link != nullptr ? link->adminLoginHash() : std::string();
}

void SetAdminPasswordHash(const std::string& hash) {
  if (ServerLink* link = currentServerLink()) link->setAdminLoginHash(hash);
}

AdminCredentials CurrentAdminCredentials() { return {AdminUserName(), AdminPasswordHash()}; }

RequestMessage loginMessage(LoginResult result) {
  using platform::MessageBoxIcon;
  switch (result) {
    case LoginResult::Accepted: return {};
    case LoginResult::SocketFailed: return {kSocketInitFailedText, MessageBoxIcon::Information};
    case LoginResult::ConnectFailed: return {kConnectFailedText, MessageBoxIcon::Information};
    case LoginResult::BlockFailed: return {kSendingDataFailedText, MessageBoxIcon::Information};
    case LoginResult::NotResponding: return {kServerNotRespondingText, MessageBoxIcon::Information};
    case LoginResult::WrongPassword:
      return {"Authentication failed, please verify the password.", MessageBoxIcon::None};
    case LoginResult::UnknownUser: return {"Invalid user name.", MessageBoxIcon::None};
    case LoginResult::UnexpectedError: return {"An unexpected error occured", MessageBoxIcon::None};
  }
  return {kServerNotRespondingText, MessageBoxIcon::Information};
}

LoginResult ValidatePassword(const ServerTarget& target, const std::string& userName, const std::string& hash) {
  RequestChannel channel;
  if (!channel.open(target)) {
    return channel.failure() == ChannelFailure::Socket ? LoginResult::SocketFailed : LoginResult::ConnectFailed;
  }
  std::vector<std::uint8_t> block;
  if (!channel.sendU16(VALIDATE_PASSWORD)) return LoginResult::NotResponding;
  if (PackLoginRequest(userName, hash, block) < 0) {
    channel.close();
    return LoginResult::BlockFailed;
  }
  if (!channel.send(block)) {
    channel.close();
    return LoginResult::NotResponding;
  }
  return ReceiveLoginReply(channel);
}

LoginResult ReceiveLoginReply(RequestChannel& channel) {
  std::uint16_t code = 0, result = 0;
  const bool answered = channel.receiveU16(code) && code == VALIDATE_PASSWORD && channel.receiveU16(result);
  channel.close();
  if (!answered) return LoginResult::NotResponding;
  switch (result) {
    case kResultOk: return LoginResult::Accepted;
    case kResultWrongPassword: return LoginResult::WrongPassword;
    case kResultUserNotFound: return LoginResult::UnknownUser;
    default: return LoginResult::UnexpectedError;
  }
}

int CAdminLogin::HashPassword(std::string& text) {
  std::string hash;
  if (platform::cryptPassword(text, kPasswordSalt, hash) != platform::CryptCode::Ok) {
    text.clear();
    return 0;
  }
  text = std::move(hash);
  return 1;
}

bool CAdminLogin::Start(const std::string& userName, const std::string& passwordHash, std::function<void()> notice) {
  const ServerTarget target = target_();
  return request_.start([target, userName, passwordHash] { return ValidatePassword(target, userName, passwordHash); },
                        [notice = std::move(notice)](const LoginResult&) {
                          if (notice) notice();
                        }) == StartResult::Started;
}

int CAdminLogin::Login(const std::string& userName, const std::string& passwordHash) {
  const LoginResult result = ValidatePassword(target_(), userName, passwordHash);
  if (result == LoginResult::Accepted) return 1;
  const RequestMessage message = loginMessage(result);
  showMessage(message.text, MessageBoxButtons::Ok, message.icon);
  return 0;
}

}  // namespace quorix::client
