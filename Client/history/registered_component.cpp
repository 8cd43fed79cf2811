// The registered history component, driven through its C interface: each
// instance loads the component's object, creates one instance in it and
// releases both when it ends. Whatever the instance hands out is copied and
// given back to it at once.
#include <cstring>

#include "Client/history/daybook_abi.h"
#include "Client/history/history_component.h"
#include "Platform/files/components.h"

namespace quorix::history {
namespace {

class RegisteredComponent final : public HistoryComponent {
 public:
  RegisteredComponent(std::unique_ptr<platform::LoadedComponent> object, DaybookInstance* instance)
      : object_(std::move(object)), instance_(instance), calls_(instance->calls) {}
  ~RegisteredComponent() override { calls_->release(instance_); }

  void putPort(int port) override { calls_->putPort(instance_, port); }
  void putServerName(const std::string& server) override { calls_->putServerName(instance_, server.c_str()); }

  int listServers(std::vector<std::string>& names) override {
    DaybookTexts texts{nullptr, 0};
    const int count = calls_->listServers(instance_, &texts);
    names.clear();
    for (std::int32_t i = 0; texts.texts != nullptr && i < texts.count; ++i) {
      names.emplace_back(texts.texts[i] != nullptr ? texts.texts[i] : "");
    }
    calls_->freeTexts(instance_, &texts);
    return count;
  }

  int listDatabases(const std::string& name, const std::string& password, const std::string& password2,
                    std::vector<std::uint8_t>& records) override {
    DaybookBytes bytes{nullptr, 0};
    const int count = calls_->listDatabases(instance_, name.c_str(), password.c_str(), password2.c_str(), &bytes);
    take(bytes, records);
    return count;
  }

  int queryItems(const std::string& database, const std::string& user, const std::string& password,
                 const std::string& filter, int filterLength, std::vector<std::uint8_t>& records) override {
    DaybookBytes bytes{nullptr, 0};
    const int count = calls_->queryItems(instance_, database.c_str(), user.c_str(), password.c_str(),
                                         filter.c_str(), filterLength, &bytes);
    take(bytes, records);
    return count;
  }

  int fetchItem(const std::string& database, const std::string& user, const std::string& password,
                std::uint32_t itemId, std::string& text1, std::string& text2, std::string& text3) override {
    char* texts[3] = {nullptr, nullptr, nullptr};
    const int status = calls_->fetchItem(instance_, database.c_str(), user.c_str(), password.c_str(),
                                         static_cast<std::int32_t>(itemId), &texts[0], &texts[1], &texts[2]);
    std::string* outs[3] = {&text1, &text2, &text3};
    for (int i = 0; i < 3; ++i) {
      *outs[i] = texts[i] != nullptr ? texts[i] : "";
      if (texts[i] != nullptr) calls_->freeText(instance_, texts[i]);
    }
    return status;
  }

 private:
  void take(DaybookBytes& bytes, std::vector<std::uint8_t>& out) {
    out.assign(bytes.data, bytes.data != nullptr ? bytes.data + bytes.size : bytes.data);
    calls_->freeBytes(instance_, &bytes);
  }

  std::unique_ptr<platform::LoadedComponent> object_;
  DaybookInstance* instance_;
  const DaybookCalls* calls_;
};

class RegisteredFactory final : public HistoryComponentFactory {
 public:
  std::unique_ptr<HistoryComponent> create(std::string& failure) override {
    auto object = std::make_unique<platform::LoadedComponent>();
    const platform::ComponentStatus status = object->load(DAYBOOK_PROG_ID, DAYBOOK_ENTRY);
    if (!status.ok()) {
      failure = status.reason;
      return nullptr;
    }
    const auto createInstance = reinterpret_cast<DaybookCreateInstanceFunction>(object->entry());
    const std::string data = platform::componentDataFolder(DAYBOOK_PROG_ID);
    DaybookInstance* instance = createInstance(data.c_str());
    // An instance of an older or damaged build that lacks a call is refused.
    if (instance == nullptr || instance->calls == nullptr || instance->calls->size < sizeof(DaybookCalls)) {
      if (instance != nullptr && instance->calls != nullptr && instance->calls->release != nullptr &&
          instance->calls->size >= offsetof(DaybookCalls, putServerName)) {
        instance->calls->release(instance);
      }
      failure = "The component made no instance.";
      return nullptr;
    }
    return std::make_unique<RegisteredComponent>(std::move(object), instance);
  }
};

}  // namespace

std::unique_ptr<HistoryComponentFactory> makeRegisteredComponentFactory() {
  return std::make_unique<RegisteredFactory>();
}

}  // namespace quorix::history
