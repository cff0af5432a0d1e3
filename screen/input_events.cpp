/*
 * Builds the JSON texts of input events. The touch text is assembled by hand, with
 * FormatJsonNumber shaping each number. The other texts are cJSON objects, started by NewEvent or
 * directly, and handed to PrintCompactAndDelete.
 */
#include "screen/input_events.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "common/launch_params.h"
#include "common/json.h"

namespace {

cJSON* NewEvent(const char* fun, int nOrderID) {
    cJSON* root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "szFun", fun);
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    return root;
}

}  // namespace

std::string FormatJsonNumber(double value) {
    char buffer[64];
    // Whole values print bare: 3.0 gives "3" and 0 gives "0". 0.5 falls through to "%f" and gives
    // "0.500000".
    if (std::fabs(std::floor(value) - value) <= DBL_EPSILON && std::fabs(value) < 1.0e60) {
        std::snprintf(buffer, sizeof(buffer), "%.0f", value);
    } else if (std::fabs(value) < 1.0e-6 || std::fabs(value) > 1.0e9) {
        std::snprintf(buffer, sizeof(buffer), "%e", value);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%f", value);
    }
    return buffer;
}

std::string BuildTouchJson(int nOrderID, int status, const std::vector<TouchPoint>& points, bool recode) {
    // Every mouse move of a drag passes here: the one fixed shape is written directly, with the
    // numbers formatted as the JSON printer would (the tests compare the bytes).
    std::string text;
    text.reserve(160 + points.size() * 48);
    text += "{\"szFun\":\"FunOnTouchEvent\",\"nOrderID\":";
    text += FormatJsonNumber(OrderIdForJson(nOrderID));
    text += ",\"jsonData\":{\"count\":";
    // An empty vector gives "count":0 and "points":[].
    text += std::to_string(points.size());
    text += ",\"status\":";
    text += std::to_string(status);
    text += ",\"type\":0,\"points\":[";
    // Ids are the points' positions in the vector, counted from 0.
    int id = 0;
    for (const TouchPoint& point : points) {
        // A comma before every point but the first.
        if (id > 0) text += ',';
        text += "{\"id\":";
        text += std::to_string(id++);
        // The coordinates are single-precision fractions; printed with six decimals.
        text += ",\"x\":";
        text += FormatJsonNumber(point.x);
        text += ",\"y\":";
        text += FormatJsonNumber(point.y);
        text += '}';
    }
    text += "]}";
    // "recode" sits at the top level, after jsonData has closed.
    if (recode) text += ",\"recode\":true";
    text += '}';
    return text;
}

std::string BuildKeyButtonJson(const char* fun, int nOrderID, bool recode) {
    cJSON* root = NewEvent(fun, nOrderID);
    if (recode) cJSON_AddTrueToObject(root, "recode");
    return PrintCompactAndDelete(root);
}

std::string BuildTextEventJson(const char* fun, int nOrderID, const std::string& text) {
    cJSON* root = NewEvent(fun, nOrderID);
    cJSON_AddStringToObject(root, "szText", text.c_str());
    return PrintCompactAndDelete(root);
}

// Unlike NewEvent's objects, this one has no "szFun".
std::string BuildOrderIdJson(int nOrderID) {
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    return PrintCompactAndDelete(root);
}
