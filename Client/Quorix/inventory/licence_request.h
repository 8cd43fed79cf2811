// LicenceRequest: the client side of the server's software licence table.
// It fetches the whole table (GET_SOFTWARE_INFO) and changes one title's
// licences, alert limit and alert flag (SET_SOFTWARE_INFO), each on a
// short-lived worker thread, so that no window waits for the server. Every
// request carries the administrator's login block; the credentials are
// copied on the UI thread when a request starts.
//
// States: idle -> fetching (Start: the list is emptied) -> idle
// (OnFetchDone on the UI thread, after the notice); idle -> changing
// (Modify, ToggleAlert) -> idle (OnChangeDone, after the notice). The
// worker fills a list of its own; OnFetchDone attaches it whole and clears
// the busy mark before the view acts on it, so no command empties or
// changes a list that a worker is filling. One request runs at a time:
// while one runs, Start, Modify and ToggleAlert refuse (return 0, send
// nothing). When the view goes during a request, the worker's result and
// notice are dropped.
//
// A request the server refuses for its login (a wrong password, an unknown
// user: the password changed, or the login was lost with the server) says
// so (loginRefused), so that the view can ask for the login again.
//
// Every count and length read from the server is checked before anything
// is allocated: a title's name is at most 65,535 bytes, its machine list at
// most kMaxLicenceMachineListBytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/admin_login.h"
#include "Client/Quorix/link/background_request.h"
#include "Client/Quorix/inventory/request_channel.h"
#include "Client/Quorix/inventory/server_target.h"

namespace quorix::client {

// Licences of a title without a limit.
inline constexpr std::uint32_t kUnlimitedLicences = 0xFFFFFFFF;
// The longest list of PCs accepted for one title ("name;" per PC).
inline constexpr std::uint32_t kMaxLicenceMachineListBytes = 16u << 20;

// One software title of the licence table.
struct LicenceRecord {
  std::uint8_t alertFlag = 0;  // 1: alerts are on
  std::string name;
  std::uint32_t installations = 0;
  std::uint32_t licences = 0;  // kUnlimitedLicences: no limit
  std::uint32_t alertLimit = 0;
  std::string machineList;  // every PC followed by ";"

  bool operator==(const LicenceRecord&) const = default;
};

// The notice a fetch or a change posts to its window: wParam 0 after every
// fetch; wParam 1 and lParam the caller's parameter after every change.
using LicenceNotice = std::function<void(std::intptr_t wParam, std::intptr_t lParam)>;

// The reply to GET_SOFTWARE_INFO once the request went out: the titles
// received are appended to list, those before a failure too. The text of
// the box for a failure; empty when the whole table came. Closes the
// channel.
// loginRefused, when given, tells whether the server refused the login.
std::string ReceiveLicenceTable(RequestChannel& channel, std::vector<LicenceRecord>& list,
                                bool* loginRefused = nullptr);
// The reply to SET_SOFTWARE_INFO once the change went out: empty when the
// server took it, otherwise the text of the box. Closes the channel.
std::string ReceiveModifyReply(RequestChannel& channel, bool* loginRefused = nullptr);

class LicenceRequest {
 public:
  explicit LicenceRequest(std::function<ServerTarget()> target = CurrentServerTarget,
                          std::function<AdminCredentials()> credentials = CurrentAdminCredentials);
  virtual ~LicenceRequest() = default;

  // 0 when a fetch runs or the notice is empty (nothing changes). Otherwise
  // empties the list, keeps the notice and starts the worker; 1, also when
  // the thread could not be made (then nothing runs).
  int Start(LicenceNotice notice);

  // On the UI thread, for the fetch's notice: attaches the fetched list
  // (titles received before a failure included) and clears the busy mark.
  // The box to show for a failure; none for a success or when no fetch ended.
  RequestMessage OnFetchDone();

  const std::vector<LicenceRecord>& GetList() const { return list_; }
  // Empties the list and forgets the notice (not while a fetch runs).
  void Clear();
  int AddCopy(const LicenceRecord& record);

  // Starts the change of the first title named exactly name: 1 when it went
  // to its worker, whose notice (wParam 1, notifyParameter) follows when
  // it ends, whatever its outcome; 0 without a request for an unknown name,
  // an empty list, a request under way, no notice (no fetch started) or no
  // thread.
  int Modify(int notifyParameter, const std::string& name, std::uint32_t licences, std::uint32_t alertLimit,
             std::uint8_t alertFlag);
  // Modify with the title's own licences and alert limit and its alert flag
  // inverted (1 becomes 0, anything else 1).
  int ToggleAlert(int notifyParameter, const std::string& name);

  struct ChangeOutcome {
    bool accepted = false;
    RequestMessage message;  // the box for a change that failed or was refused
  };
  // On the UI thread, for the change's notice: an accepted change is
  // written into its title (still named so in the list). A call without a
  // finished change returns a failure without a message.
  ChangeOutcome OnChangeDone();

  // The last request that ended (OnFetchDone, OnChangeDone) was refused for
  // its login.
  bool loginRefused() const { return loginRefused_; }

  // The SET_SOFTWARE_INFO body for record index: u32 count 1, then the alert
  // flag, the name, the licences and the alert limit. 0 for an index outside
  // the list or a name too long for its u16 length.
  int BuildModifyBody(int index, std::vector<std::uint8_t>& out, std::uint32_t licences, std::uint32_t alertLimit,
                      std::uint8_t alertFlag) const;

  // Keeps only the titles with alerts on (mode 1) or those installed more
  // often than licensed (mode 2).
  void Filter(std::uint8_t mode);

  bool busy() const { return fetching() || changing(); }
  bool fetching() const { return fetch_.running(); }
  bool changing() const { return change_.running(); }

 private:
  struct Fetched {
    RequestMessage message;
    bool loginRefused = false;
    std::vector<LicenceRecord> list;
  };
  static Fetched FetchThread(const ServerTarget& target, const AdminCredentials& login);
  struct Changed {
    std::string failure;  // empty: the server took the change
    bool loginRefused = false;
  };
  static Changed ChangeThread(const ServerTarget& target, const AdminCredentials& login,
                              const std::vector<std::uint8_t>& body);
  // The values a change under way gives its title once it is accepted.
  struct Change {
    std::string name;
    std::uint32_t licences = 0;
    std::uint32_t alertLimit = 0;
    std::uint8_t alertFlag = 0;
  };

  std::function<ServerTarget()> target_;
  std::function<AdminCredentials()> credentials_;
  std::vector<LicenceRecord> list_;
  LicenceNotice notice_;
  BackgroundRequest<Fetched> fetch_;
  BackgroundRequest<Changed> change_;
  Change changing_;
  bool loginRefused_ = false;
};

}  // namespace quorix::client
