// The handlers of the TCP request codes. Each one reads the rest of its
// request, does the work (itself or through the part of the server that
// owns it) and sends the reply, logging every failure; none of them closes
// the connection, which the dispatch does afterwards.
#pragma once

#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

struct ServerContext;

void ServeSystemInfo(ServerContext& context, TcpRequest& request);
void ServeStatusPoll(ServerContext& context, TcpRequest& request);
void ServeMessage(ServerContext& context, TcpRequest& request);
void ServeApiMessage(ServerContext& context, TcpRequest& request);
void ServeQueryRequest(ServerContext& context, TcpRequest& request);
void ServeNothing(ServerContext& context, TcpRequest& request);
void ServeGetVersion(ServerContext& context, TcpRequest& request);
void ServeGetSoftwareInfo(ServerContext& context, TcpRequest& request);
void ServeSetSoftwareInfo(ServerContext& context, TcpRequest& request);
void ServeValidatePassword(ServerContext& context, TcpRequest& request);
void ServeClientStatus(ServerContext& context, TcpRequest& request);
void ServeGetSystemList(ServerContext& context, TcpRequest& request);
void ServePendingNote(ServerContext& context, TcpRequest& request);
void ServeMachineStatus(ServerContext& context, TcpRequest& request);
void ServeMachineInfo(ServerContext& context, TcpRequest& request);

}  // namespace quorix::server
