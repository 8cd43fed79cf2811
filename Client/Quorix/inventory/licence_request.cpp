#include "Client/Quorix/inventory/licence_request.h"

#include <algorithm>
#include <cstdio>

#include "Client/Quorix/records/client_codec.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

// The result words of a refused login: a wrong password, an unknown user.
bool isLoginRefusal(std::uint16_t result) { return result == kResultWrongPassword || result == kResultUserNotFound; }

std::string codeMessage(const char* format, std::uint16_t result) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(result));
  return text;
}

// Sends the request code and the login block; false with the box's text.
bool sendRequestHead(RequestChannel& channel, std::uint16_t code, const AdminCredentials& login,
                     std::string& failure) {
  if (!channel.sendU16(code)) {
    failure = kServerNotRespondingText;
    return false;
  }
  std::vector<std::uint8_t> block;
  if (PackLoginRequest(login.userName, login.passwordHash, block) < 0) {
    failure = kSendingDataFailedText;
    return false;
  }
  if (!channel.send(block)) {
    failure = kServerNotRespondingText;
    return false;
  }
  return true;
}

// Receives a text of length bytes a piece at a time, so a length that the
// bytes never follow holds no more memory than what came.
bool receiveText(RequestChannel& channel, std::size_t length, std::string& out) {
  constexpr std::size_t kPiece = 64 * 1024;
  out.clear();
  while (out.size() < length) {
    const std::size_t at = out.size();
    const std::size_t piece = std::min(kPiece, length - at);
    out.resize(at + piece);
    if (!channel.receive(out.data() + at, piece)) return false;
  }
  return true;
}

// One title of the table as the server sends it.
bool receiveRecord(RequestChannel& channel, LicenceRecord& record) {
  std::uint16_t nameLength = 0;
  if (!channel.receiveU8(record.alertFlag) || !channel.receiveU16(nameLength)) return false;
  std::uint32_t listLength = 0;
  if (!receiveText(channel, nameLength, record.name) || !channel.receiveU32(record.installations) ||
      !channel.receiveU32(record.licences) || !channel.receiveU32(record.alertLimit) ||
      !channel.receiveU32(listLength) || listLength > kMaxLicenceMachineListBytes) {
    return false;
  }
  return receiveText(channel, listLength, record.machineList);
}

}  // namespace

std::string ReceiveLicenceTable(RequestChannel& channel, std::vector<LicenceRecord>& list, bool* loginRefused) {
  const auto failed = [&](std::string text) {
    channel.close();
    return text;
  };
  std::uint16_t code = 0, result = 0;
  if (!channel.receiveU16(code) || code != GET_SOFTWARE_INFO || !channel.receiveU16(result)) {
    return failed(kServerNotRespondingText);
  }
  if (result != kResultOk) {
    if (loginRefused != nullptr) *loginRefused = isLoginRefusal(result);
    return failed(codeMessage("Error in licence mangement. Server returned code = %u", result));
  }
  std::uint32_t count = 0;
  if (!channel.receiveU32(count)) return failed(kServerNotRespondingText);
  // A count of 2^31 or more is read as negative: no entries.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i) {
    LicenceRecord record;
    if (!receiveRecord(channel, record)) return failed(kServerNotRespondingText);
    list.push_back(std::move(record));
  }
  return failed({});
}

std::string ReceiveModifyReply(RequestChannel& channel, bool* loginRefused) {
  std::uint16_t code = 0, result = 0;
  const bool answered = channel.receiveU16(code) && code == SET_SOFTWARE_INFO && channel.receiveU16(result);
  channel.close();
  if (!answered) return kServerNotRespondingText;
  if (result != kResultOk) {
    if (loginRefused != nullptr) *loginRefused = isLoginRefusal(result);
    return codeMessage("Error in modify licence. Server returned code = %u", result);
  }
  return {};
}

LicenceRequest::LicenceRequest(std::function<ServerTarget()> target, std::function<AdminCredentials()> credentials)
    : target_(std::move(target)), credentials_(std::move(credentials)) {}

int LicenceRequest::Start(LicenceNotice notice) {
  if (busy() || !notice) return 0;
  Clear();
  notice_ = notice;
  const ServerTarget target = target_();
  const AdminCredentials login = credentials_();
  fetch_.start([target, login] { return FetchThread(target, login); },
               [notice](const Fetched&) { notice(0, 0); });
  return 1;
}

LicenceRequest::Fetched LicenceRequest::FetchThread(const ServerTarget& target, const AdminCredentials& login) {
  Fetched out;
  RequestChannel channel;
  const auto failed = [&](std::string text) {
    channel.close();
    out.message = {std::move(text), platform::MessageBoxIcon::Information};
    return out;
  };
  if (!channel.open(target)) return failed(channelFailureText(channel.failure()));
  std::string failure;
  if (!sendRequestHead(channel, GET_SOFTWARE_INFO, login, failure)) return failed(failure);
  failure = ReceiveLicenceTable(channel, out.list, &out.loginRefused);
  if (!failure.empty()) return failed(failure);
  return out;
}

RequestMessage LicenceRequest::OnFetchDone() {
  std::optional<Fetched> fetched = fetch_.collect();
  if (!fetched) return {};
  list_ = std::move(fetched->list);
  loginRefused_ = fetched->loginRefused;
  return std::move(fetched->message);
}

void LicenceRequest::Clear() {
  if (busy()) return;
  list_.clear();
  notice_ = nullptr;
}

int LicenceRequest::AddCopy(const LicenceRecord& record) {
  list_.push_back(record);
  return 1;
}

int LicenceRequest::BuildModifyBody(int index, std::vector<std::uint8_t>& out, std::uint32_t licences,
                                    std::uint32_t alertLimit, std::uint8_t alertFlag) const {
  out.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= list_.size()) return 0;
  ByteWriter body;
  body.writeU32(1);
  body.writeU8(alertFlag);
  if (!body.writeString16(list_[static_cast<std::size_t>(index)].name)) return 0;
  body.writeU32(licences);
  body.writeU32(alertLimit);
  out = body.take();
  return 1;
}

int LicenceRequest::Modify(int notifyParameter, const std::string& name, std::uint32_t licences,
                           std::uint32_t alertLimit, std::uint8_t alertFlag) {
  if (busy() || !notice_) return 0;
  const auto found = std::find_if(list_.begin(), list_.end(), [&](const LicenceRecord& r) { return r.name == name; });
  if (found == list_.end()) return 0;
  std::vector<std::uint8_t> body;
  if (BuildModifyBody(static_cast<int>(found - list_.begin()), body, licences, alertLimit, alertFlag) == 0) {
    showMessage("Unable to allocate memory", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return 0;
  }
  const ServerTarget target = target_();
  const AdminCredentials login = credentials_();
  const LicenceNotice notice = notice_;
  const StartResult started = change_.start(
      [target, login, body = std::move(body)] { return ChangeThread(target, login, body); },
      [notice, notifyParameter](const Changed&) { notice(1, notifyParameter); });
  if (started != StartResult::Started) return 0;
  changing_ = {name, licences, alertLimit, alertFlag};
  return 1;
}

LicenceRequest::Changed LicenceRequest::ChangeThread(const ServerTarget& target, const AdminCredentials& login,
                                                     const std::vector<std::uint8_t>& body) {
  Changed out;
  RequestChannel channel;
  const auto failed = [&](std::string text) {
    channel.close();
    out.failure = std::move(text);
    return out;
  };
  if (!channel.open(target)) return failed(channelFailureText(channel.failure()));
  std::string failure;
  if (!sendRequestHead(channel, SET_SOFTWARE_INFO, login, failure)) return failed(failure);
  if (!channel.send(body)) return failed(kServerNotRespondingText);
  // Once the server took the change, it is reported as taken whatever
  // becomes of the connection.
  out.failure = ReceiveModifyReply(channel, &out.loginRefused);
  return out;
}

LicenceRequest::ChangeOutcome LicenceRequest::OnChangeDone() {
  std::optional<Changed> changed = change_.collect();
  if (!changed) return {};
  loginRefused_ = changed->loginRefused;
  if (!changed->failure.empty()) return {false, {std::move(changed->failure), platform::MessageBoxIcon::Information}};
  for (LicenceRecord& record : list_) {
    if (record.name != changing_.name) continue;
    record.licences = changing_.licences;
    record.alertLimit = changing_.alertLimit;
    record.alertFlag = changing_.alertFlag;
    break;
  }
  return {true, {}};
}

int LicenceRequest::ToggleAlert(int notifyParameter, const std::string& name) {
  const auto found = std::find_if(list_.begin(), list_.end(), [&](const LicenceRecord& r) { return r.name == name; });
  if (found == list_.end()) return 0;
  return Modify(notifyParameter, name, found->licences, found->alertLimit, found->alertFlag == 1 ? 0 : 1);
}

void LicenceRequest::Filter(std::uint8_t mode) {
  if (busy()) return;
  std::erase_if(list_, [mode](const LicenceRecord& r) {
    if (mode == 1) return r.alertFlag != 1;
    if (mode == 2) return !(r.installations > r.licences);
    return false;
  });
}

}  // namespace quorix::client
