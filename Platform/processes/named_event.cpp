#include "Platform/processes/named_event.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"

namespace quorix::platform {

namespace {

sem_t* semaphoreOf(void* handle) { return static_cast<sem_t*>(handle); }

}  // namespace

EventStatus namedEventSystemName(std::string_view name, std::string& systemName) {
  // The folder itself, not the text of its path: two mounts at one path are
  // two folders, and one folder reached by two paths is one.
  struct stat folder {};
  if (::stat(runtimeDirectory().c_str(), &folder) != 0) return {EventCode::Failed, errno};
  char identity[48];
  std::snprintf(identity, sizeof identity, ".%llx.%llx", static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  systemName = "/" + std::string(name) + identity;
  return {};
}

EventStatus removeNamedEvent(std::string_view name) {
  std::string systemName;
  if (const EventStatus named = namedEventSystemName(name, systemName); !named.ok()) {
    // Without its folder, no program can meet on the event any more.
    return named.error == ENOENT ? EventStatus{} : named;
  }
  if (::sem_unlink(systemName.c_str()) == 0 || errno == ENOENT) return {};
  return {EventCode::Failed, errno};
}

EventStatus NamedEvent::open(std::string_view name) {
  close();
  if (const FileStatus made = makeFolders(runtimeDirectory()); !made.ok()) return {EventCode::Failed, made.error};
  std::string systemName;
  if (const EventStatus named = namedEventSystemName(name, systemName); !named.ok()) return named;
  sem_t* semaphore = ::sem_open(systemName.c_str(), O_CREAT, 0600, 0);
  if (semaphore == SEM_FAILED) return {EventCode::Failed, errno};
  semaphore_ = semaphore;
  systemName_ = systemName;
  return {};
}

EventStatus NamedEvent::set() {
  if (!semaphore_) return {EventCode::Failed, EBADF};
  if (::sem_post(semaphoreOf(semaphore_)) != 0) return {EventCode::Failed, errno};
  return {};
}

EventStatus NamedEvent::wait(std::chrono::milliseconds timeout) {
  if (!semaphore_) return {EventCode::Failed, EBADF};
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  const auto milliseconds = timeout.count() < 0 ? 0 : timeout.count();
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>((milliseconds % 1000) * 1'000'000);
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000;
  }
  for (;;) {
    if (::sem_clockwait(semaphoreOf(semaphore_), CLOCK_MONOTONIC, &deadline) == 0) break;
    if (errno == EINTR) continue;
    if (errno == ETIMEDOUT) return {EventCode::TimedOut, 0};
    return {EventCode::Failed, errno};
  }
  while (::sem_trywait(semaphoreOf(semaphore_)) == 0) {
  }
  return {EventCode::Set, 0};
}

EventStatus NamedEvent::waitUntilSet() {
  if (!semaphore_) return {EventCode::Failed, EBADF};
  while (::sem_wait(semaphoreOf(semaphore_)) != 0) {
    if (errno != EINTR) return {EventCode::Failed, errno};
  }
  while (::sem_trywait(semaphoreOf(semaphore_)) == 0) {
  }
  return {EventCode::Set, 0};
}

void NamedEvent::close() {
  if (!semaphore_) return;
  ::sem_close(semaphoreOf(semaphore_));
  ::sem_unlink(systemName_.c_str());
  semaphore_ = nullptr;
  systemName_.clear();
}

}  // namespace quorix::platform
