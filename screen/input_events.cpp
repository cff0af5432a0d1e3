#include "screen/input_events.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "app/launch_params.h"
#include "common/json_print.h"
#include <cjson/cJSON.h>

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
    cJSON* root = NewEvent("FunOnTouchEvent", nOrderID);
    cJSON* data = cJSON_AddObjectToObject(root, "jsonData");
    cJSON_AddNumberToObject(data, "count", static_cast<double>(points.size()));
    cJSON_AddNumberToObject(data, "status", status);
    cJSON_AddNumberToObject(data, "type", 0);
    cJSON* array = cJSON_AddArrayToObject(data, "points");
    int id = 0;
    for (const TouchPoint& point : points) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "id", id++);
        // The coordinates are single-precision fractions; printed with six decimals.
        cJSON_AddItemToObject(item, "x", cJSON_CreateRaw(FormatJsonNumber(point.x).c_str()));
        cJSON_AddItemToObject(item, "y", cJSON_CreateRaw(FormatJsonNumber(point.y).c_str()));
        cJSON_AddItemToArray(array, item);
    }
    if (recode) cJSON_AddTrueToObject(root, "recode");
    return PrintCompactAndDelete(root);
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

std::string BuildOrderIdJson(int nOrderID) {
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    return PrintCompactAndDelete(root);
}
