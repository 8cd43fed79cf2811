// The administrator views' requests against the real QuorixServer on the
// simulated LAN, with real clients that upload their inventory: the PC list
// with the clients running, one PC's inventory, queries over the uploaded
// PCs, the administrator login, and a licence change read back.
#include <gtest/gtest.h>

#include "Client/Quorix/inventory/admin_login.h"
#include "Client/Quorix/inventory/licence_request.h"
#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/network_tree.h"
#include "Client/Quorix/inventory/pc_system_info.h"
#include "Client/Quorix/inventory/query_engine.h"
#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/administrator_account.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;

class AdminRequestsOnLan : public testing::ClientLanFixture {
 protected:
  AdminRequestsOnLan() : ClientLanFixture({"office-srv", "desk1", "desk2", "admin"}) {}

  void startClient(const std::string& pc) { ClientLanFixture::startClient(QUORIX_PROGRAM, pc); }

  ServerTarget server() const { return {lan_->pc("office-srv").address, kServerTcpPort, 10s}; }

  // Fetches the list from the admin PC; its outcome.
  CNetworkPcList::Outcome fetchList(CNetworkPcList& list) {
    testing::RecordedNotices notices;
    list.SetNotice([&notices](bool success) { notices.post(success, 0); });
    EXPECT_EQ(list.RequestList(), 1);
    EXPECT_TRUE(notices.waitFor(1, 20s));
    return list.OnRequestDone();
  }

  const PcListNode* find(const CNetworkPcList& list, const std::string& name) {
    for (const PcListNode* n = list.GetHead(); n != nullptr; n = n->next) {
      if (n->name == name) return n;
    }
    return nullptr;
  }
};

TEST_F(AdminRequestsOnLan, ListInventoryQueriesLoginAndLicencesAgainstTheRealServer) {
  startServer("office-srv");
  startClient("desk1");
  startClient("desk2");
  quorix::testing::TempFolder working("qx_admin_lan");
  RememberWorkingDirectory(working.path());

  lan_->runIn("admin", [&] {
    // Workers made from this thread send from the admin PC too.
    const ServerTarget target = server();
    const auto at = [target] { return target; };

    // Both clients have uploaded their inventory once the server lists
    // them running with their OS (bounded: the upload measures the clock).
    CNetworkPcList list(at);
    const bool listed = quorix::testing::eventually(
        [&] {
          if (!fetchList(list).success) return false;
          const PcListNode* one = find(list, "Desk1");
          const PcListNode* two = find(list, "Desk2");
          return one != nullptr && two != nullptr && one->state == kPcRunning && two->state == kPcRunning &&
                 !one->osText.empty() && !two->osText.empty();
        },
        90s, 1000ms);
    ASSERT_TRUE(listed) << "the clients' inventory never reached the server";
    const PcListNode* desk1 = find(list, "Desk1");
    // A Linux PC: the generic picture of a running client.
    EXPECT_EQ(PcImage(desk1->osText, desk1->state), kImageOtherRunning);
    EXPECT_GE(list.CountRunning(), 2);

    CPcSystemInfo info(at);
    testing::RecordedNotices infoNotices;
    info.SetNotifyWindow([&infoNotices](bool success) { infoNotices.post(success, 0); });
    ASSERT_EQ(info.Request("Desk2"), 1);
    ASSERT_TRUE(infoNotices.waitFor(1, 20s));
    ASSERT_TRUE(info.OnRequestDone().success);
    ASSERT_NE(info.GetHardwareInfo(), nullptr);
    EXPECT_EQ(info.GetHardwareInfo()->computerName, "desk2");
    EXPECT_EQ(info.GetHardwareInfo()->ipAddress, lan_->pc("desk2").dotted);
    EXPECT_EQ(info.GetHardwareInfo()->windowsName, desk1->osText);
    ASSERT_NE(info.GetSoftwareInfo(), nullptr);
    EXPECT_GT(info.GetSoftwareInfo()->count, 0);

    // Queries over the uploaded PCs.
    CQueryManager engine(nullptr, at);
    struct Query {
      QuerySlot slot;
      const char* value;
      const char* result;
    };
    const Query queries[] = {{kSlotComputerName, "desk1", "desk1"},
                             {kSlotIpAddress, "198.18.0.*", "desk1;desk2"},
                             {kSlotComputerName, "nobody", ""}};
    for (const Query& q : queries) {
      QueryCriteria fields;
      criterion(fields, q.slot) = q.value;
      EXPECT_EQ(engine.RunQuery(fields), QueryRunResult::Answered) << q.value;
      EXPECT_EQ(engine.lastResult(), q.result) << q.value;
    }

    // The administrator login: the password the server starts with, and a wrong one.
    testing::RecordedBoxes boxes;
    std::string right = kDefaultAdministratorPassword, wrong = "guessed";
    CAdminLogin::HashPassword(right);
    CAdminLogin::HashPassword(wrong);
    CAdminLogin login(at);
    EXPECT_EQ(login.Login(AdminUserName(), right), 1);
    EXPECT_EQ(login.Login(AdminUserName(), wrong), 0);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Authentication failed, please verify the password."}));

    // The licence table, a change, and the table read again.
    // The notices of every licence request (the change posts one too).
    testing::RecordedNotices notices;
    const auto fetch = [&](LicenceRequest& request) {
      const int before = notices.count();
      EXPECT_EQ(request.Start([&notices](std::intptr_t w, std::intptr_t l) { notices.post(w, l); }), 1);
      EXPECT_TRUE(notices.waitFor(before + 1, 30s));
      return request.OnFetchDone();
    };
    LicenceRequest refused(at, [&] { return AdminCredentials{AdminUserName(), wrong}; });
    EXPECT_EQ(fetch(refused).text, "Error in licence mangement. Server returned code = 65532");
    EXPECT_TRUE(refused.GetList().empty());

    LicenceRequest licences(at, [&] { return AdminCredentials{AdminUserName(), right}; });
    ASSERT_FALSE(fetch(licences).any());
    ASSERT_FALSE(licences.GetList().empty());
    const LicenceRecord title = licences.GetList().front();
    EXPECT_GE(title.installations, 1u);
    EXPECT_NE(title.machineList.find(';'), std::string::npos);
    // The change goes on its own worker; its notice follows.
    const int beforeChange = notices.count();
    EXPECT_EQ(licences.Modify(0, title.name, 7, 3, 1), 1);
    EXPECT_TRUE(notices.waitFor(beforeChange + 1, 30s));
    EXPECT_TRUE(licences.OnChangeDone().accepted);
    LicenceRequest again(at, [&] { return AdminCredentials{AdminUserName(), right}; });
    ASSERT_FALSE(fetch(again).any());
    bool found = false;
    for (const LicenceRecord& r : again.GetList()) {
      if (r.name != title.name) continue;
      found = true;
      EXPECT_EQ(r.licences, 7u);
      EXPECT_EQ(r.alertLimit, 3u);
      EXPECT_EQ(r.alertFlag, 1);
    }
    EXPECT_TRUE(found);
  });
  RememberWorkingDirectory("");
}

}  // namespace
}  // namespace quorix::client
