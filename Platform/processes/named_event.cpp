#include "Platform/processes/named_event.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>

#include "Platform/files/paths.h"

namespace quorix::platform {

namespace {

// FNV-1a, 64 bits: a stable mark of a text.
std::uint64_t textMark(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

sem_t* semaphoreOf(void* handle) { return static_cast<sem_t*>(handle); }

}  // namespace

std::string namedEventSystemName(std::string_view name) {
  char mark[17];
  std::snprintf(mark, sizeof mark, "%016llx", static_cast<unsigned long long>(textMark(runtimeDirectory())));
  return "/" + std::string(name) + "." + mark;
}

EventStatus removeNamedEvent(std::string_view name) {
  if (::sem_unlink(namedEventSystemName(name).c_str()) == 0 || errno == ENOENT) return {};
  return {EventCode::Failed, errno};
}

EventStatus NamedEvent::open(std::string_view name) {
  close();
  const std::string systemName = namedEventSystemName(name);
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
