#include "badging.h"

#include <cstdio>

#include "android_binary.h"

namespace aapt {
namespace {

const uint32_t kLabel = 0x01010001, kIcon = 0x01010002, kName = 0x01010003;
const uint32_t kVersionCode = 0x0101021b, kVersionName = 0x0101021c;
const uint32_t kCompileSdkVersion = 0x01010572, kCompileSdkVersionCodename = 0x01010573;

// The way the dump writes texts: backslash, line break and double quote escaped.
std::string Normalize(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

class Badging {
public:
    Badging(const Element& manifest, const ResourceTable& table) : manifest_(manifest), table_(table) {}

    // A string attribute, references resolved for `config`.
    std::string Resolved(const Element& e, uint32_t id, const Config& config) const {
        const Attribute* a = e.Find(id);
        if (!a) return std::string();
        if (a->value.type == 0x03) return a->value.text;
        if (a->value.type == 0x01) {
            Value v;
            if (table_.Resolve(a->value.data, config, v) && v.type == 0x03) return v.text;
            return std::string();
        }
        return a->raw;
    }
    // A plain (namespace-less) attribute when it holds a string.
    static std::string Plain(const Element& e, const char* name) {
        const Attribute* a = e.Find(0, name);
        return a && a->value.type == 0x03 ? a->value.text : std::string();
    }
    static int Integer(const Element& e, uint32_t id) {
        const Attribute* a = e.Find(id);
        return a && a->value.type >= 0x10 && a->value.type <= 0x1f ? static_cast<int>(a->value.data) : 0;
    }

    std::string Run() {
        std::string out;
        const std::string package = Plain(manifest_, "package");
        out += "package: name='" + Normalize(package) + "' ";
        const int versionCode = Integer(manifest_, kVersionCode);
        out += versionCode > 0 ? "versionCode='" + std::to_string(versionCode) + "' " : "versionCode='' ";
        out += "versionName='" + Normalize(Resolved(manifest_, kVersionName, Config())) + "'";
        const std::string platformName = Plain(manifest_, "platformBuildVersionName");
        if (!platformName.empty()) out += " platformBuildVersionName='" + platformName + "'";
        const int compileSdk = Integer(manifest_, kCompileSdkVersion);
        if (compileSdk != 0) out += " compileSdkVersion='" + std::to_string(compileSdk) + "'";
        const std::string codename = Resolved(manifest_, kCompileSdkVersionCodename, Config());
        if (!codename.empty()) out += " compileSdkVersionCodename='" + Normalize(codename) + "'";
        out += "\n";

        const Element* application = Child(manifest_, "application");
        if (!application) return out;
        std::string label;
        Config config;
        for (const std::string& locale : table_.Locales()) {
            config = LocaleConfig(locale);
            const std::string text = Resolved(*application, kLabel, config);
            if (text.empty()) continue;
            if (locale.empty()) {
                label = text;
                out += "application-label:'" + Normalize(text) + "'\n";
            } else {
                if (label.empty()) label = text;
                out += "application-label-" + locale + ":'" + Normalize(text) + "'\n";
            }
        }
        for (int density : table_.Densities()) {
            config.density = static_cast<uint16_t>(density);
            const std::string icon = Resolved(*application, kIcon, config);
            if (!icon.empty())
                out += "application-icon-" + std::to_string(density) + ":'" + Normalize(icon) + "'\n";
        }
        out += "application: label='" + Normalize(label) + "' icon='" +
               Normalize(Resolved(*application, kIcon, Config())) + "'\n";
        for (const Element& activity : application->children) {
            if (activity.name != "activity" || !IsLauncher(activity)) continue;
            // The activity is described in the default configuration.
            const Config plain;
            out += "launchable-activity: name='" +
                   Normalize(ClassName(package, Resolved(activity, kName, plain))) + "'  label='" +
                   Normalize(Resolved(activity, kLabel, plain)) + "' icon='" +
                   Normalize(Resolved(activity, kIcon, plain)) + "'\n";
            break;
        }
        return out;
    }

private:
    static const Element* Child(const Element& e, const char* name) {
        for (const Element& c : e.children)
            if (c.name == name) return &c;
        return nullptr;
    }
    static Config LocaleConfig(const std::string& locale) {
        Config c;
        const size_t dash = locale.find('-');
        c.language = locale.substr(0, dash);
        if (dash != std::string::npos) c.country = locale.substr(dash + 1);
        return c;
    }
    bool IsLauncher(const Element& activity) const {
        for (const Element& filter : activity.children) {
            if (filter.name != "intent-filter") continue;
            bool main = false, launcher = false;
            for (const Element& item : filter.children) {
                const std::string name = Resolved(item, kName, Config());
                if (item.name == "action" && name == "android.intent.action.MAIN") main = true;
                if (item.name == "category" && name == "android.intent.category.LAUNCHER") launcher = true;
            }
            if (main && launcher) return true;
        }
        return false;
    }
    // ".Main" and "Main" are classes of the package.
    static std::string ClassName(const std::string& package, const std::string& name) {
        if (name.empty()) return name;
        if (name[0] == '.') return package + name;
        if (name.find('.') == std::string::npos) return package + "." + name;
        return name;
    }

    const Element& manifest_;
    const ResourceTable& table_;
};

}  // namespace

bool DumpBadging(const std::string& manifest, const std::string& table, std::string& out) {
    Element root;
    if (!ParseBinaryXml(manifest, root) || root.name != "manifest") {
        out = "ERROR: dump failed because the manifest is not a compiled XML document\n";
        return false;
    }
    ResourceTable resources;
    if (!table.empty() && !resources.Parse(table)) {
        out = "ERROR: dump failed because the resource table is damaged\n";
        return false;
    }
    out = Badging(root, resources).Run();
    return true;
}

}  // namespace aapt
