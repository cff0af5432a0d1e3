// The JSON texts of the tool column's buttons (compact, keys in this order). Pure functions:
// values in, text out.
#pragma once

#include <string>

// Screenshot request for the media library's GetVideoModeCutPng:
// {"nOrderID":n,"nWidth":720,"nHeight":1280,"szDeviceTcpHost":host}.
std::string BuildScreenshotRequest(int nOrderID, const std::string& szDeviceTcpHost);

// {"szFun":"FunShack","nOrderID":n,"szDeviceTcpHost":"longtcp","szDevName":name}: shakes the
// phone. The host is always the literal "longtcp".
std::string BuildShakeMessage(int nOrderID, const std::string& szDevName);

// Service codes the parent client is told about when the user lacks a tool's right.
constexpr const char* kServiceCodeShake = "EYYY";
constexpr const char* kServiceCodeRoot = "NROOT";

// {"nOrderID":n,"data":"{\"ServiceCode\":\"<code>\"}"}: a service request (kind 2) whose "data"
// is itself a JSON text.
std::string BuildServiceRequest(int nOrderID, const std::string& serviceCode);
