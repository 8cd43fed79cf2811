// The handlers of the TCP request codes. Each one reads the rest of its
// request, does the work (itself or through a later part's function from
// ServerFeatures) and sends the reply, logging every failure; none of them
// closes the connection, which the dispatch does afterwards.
#pragma once

#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

void ServeSystemInfo(TcpRequest& request);
void ServeStatusPoll(TcpRequest& request);
void ServeMessage(TcpRequest& request);
void ServeApiMessage(TcpRequest& request);
void ServeQueryRequest(TcpRequest& request);
void ServeNothing(TcpRequest& request);
void ServeGetVersion(TcpRequest& request);
void ServeGetSoftwareInfo(TcpRequest& request);
void ServeSetSoftwareInfo(TcpRequest& request);
void ServeValidatePassword(TcpRequest& request);
void ServeClientStatus(TcpRequest& request);
void ServeGetSystemList(TcpRequest& request);
void ServePendingNote(TcpRequest& request);
void ServeMachineStatus(TcpRequest& request);
void ServeMachineInfo(TcpRequest& request);

}  // namespace quorix::server
