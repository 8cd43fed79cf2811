#include "Client/Quorix/notes/note_sending.h"

#include <cerrno>

#include "Platform/network/tcp_stream.h"

namespace quorix::client {

SendOutcome runSendJob(NoteSendJob& job) {
  SendOutcome outcome;
  if (job.server.address == 0) {
    outcome.step = SendOutcome::Step::NoServer;
    outcome.status = platform::NetStatus::fromErrno(ENETUNREACH);
    return outcome;
  }
  platform::Socket socket;
  outcome.status = platform::connectTcp(job.server, job.connectTimeout, socket);
  if (!outcome.status.ok()) {
    outcome.step = SendOutcome::Step::Connect;
    return outcome;
  }
  if (job.cancel.raised()) {
    outcome.step = SendOutcome::Step::Send;
    outcome.status = platform::NetStatus::fromErrno(ECANCELED);
    socket.resetAndClose();
    return outcome;
  }
  platform::SendWatch watch;
  watch.silence = job.silence;
  watch.cancel = &job.cancel;
  watch.acknowledged = &job.acknowledged;
  outcome.status = platform::sendAllAcknowledged(socket, job.request.data(), job.request.size(), watch);
  if (!outcome.status.ok()) {
    outcome.step = SendOutcome::Step::Send;
    // What is still queued must not reach the server later as a whole note
    // that the sender was told did not go.
    socket.resetAndClose();
    return outcome;
  }
  socket.shutdownAndClose();
  return outcome;
}

const char* sendFailureLogText(const SendOutcome& outcome) {
  return outcome.step == SendOutcome::Step::Send ? "Socket Error! Unable to Send Message!"
                                                 : "Socket Error! Unable to Connect Message!";
}

int sendFailureErrno(const SendOutcome& outcome) {
  switch (outcome.status.code) {
    case platform::NetCode::TimedOut: return ETIMEDOUT;
    case platform::NetCode::PeerClosed: return ECONNRESET;
    default: return outcome.status.error != 0 ? outcome.status.error : EIO;
  }
}

std::string sendFailureReason(const SendOutcome& outcome) {
  switch (outcome.step) {
    case SendOutcome::Step::Sent: return {};
    case SendOutcome::Step::NoServer: return "no server has been found";
    case SendOutcome::Step::Connect: return "the server could not be reached";
    case SendOutcome::Step::Send: break;
  }
  if (outcome.status.code == platform::NetCode::TimedOut) return "the connection to the server stopped moving";
  const int error = sendFailureErrno(outcome);
  if (error == ECONNRESET || error == EPIPE) return "the server broke off the connection";
  return "the connection to the server failed";
}

}  // namespace quorix::client
