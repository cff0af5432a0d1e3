// Load and save of the script store with 10 000 scripts and 10 000 run configurations (one per
// script, three devices each), in a scratch program folder under the working directory.
//
// Beside them, in the same run and on the same texts: the JSON library alone (parse of both
// plaintexts; formatted print of both documents) and the store cipher alone (hexadecimal text to
// plaintext; plaintext to hexadecimal text). The store's load is the read of three files, the
// cipher, the parse and building the records; its save is building the documents, the print, the
// cipher and the replacing write of three files. The shared whole-file read and replacing write
// alone are measured too. Prints one JSON line per measure (median of the rounds) and the ratios
// store / (read + cipher + parse) and store / (print + cipher + write).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "codecs/blowfish.h"
#include "common/file_io.h"
#include "common/json.h"
#include "scripts/script_manager.h"
#include "scripts/store_file.h"

namespace {

constexpr int kScripts = 10000;

double MedianOf(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = bench::NowSeconds();
        work();
        times.push_back(bench::NowSeconds() - start);
    }
    return bench::Median(times);
}

std::string Uuid(int i) {
    char text[40];
    std::snprintf(text, sizeof(text), "5C0F%04X-1A2B-4C3D-8E9F-%012d", i % 65536, i);
    return text;
}

JsonPtr ScriptList() {
    JsonPtr list(cJSON_CreateArray());
    for (int i = 0; i < kScripts; ++i) {
        cJSON* script = cJSON_CreateObject();
        const std::string name = "\xBD\xC5\xB1\xBE " + std::to_string(i);  // "脚本 i" in GBK
        cJSON_AddStringToObject(script, "ScriptName", name.c_str());
        cJSON_AddStringToObject(script, "FileName", Uuid(i).c_str());
        cJSON_AddStringToObject(script, "UUID", Uuid(i).c_str());
        cJSON_AddNumberToObject(script, "Type", i % 4);
        cJSON_AddStringToObject(script, "Version", ("1.2." + std::to_string(i % 100)).c_str());
        cJSON_AddNumberToObject(script, "WebID", i % 4 == 1 ? -1 : 100000 + i);
        cJSON_AddItemToArray(list.get(), script);
    }
    return list;
}

JsonPtr RunConfigTable() {
    JsonPtr table(cJSON_CreateArray());
    for (int i = 0; i < kScripts; ++i) {
        cJSON* script = cJSON_CreateObject();
        cJSON_AddStringToObject(script, "scriptid", Uuid(i).c_str());
        cJSON* info = cJSON_AddArrayToObject(script, "info");
        cJSON* entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "name", ("\xC5\xE4\xD6\xC3 " + std::to_string(i)).c_str());  // "配置"
        cJSON_AddStringToObject(entry, "filename", Uuid(kScripts + i).c_str());
        cJSON* devices = cJSON_AddArrayToObject(entry, "device");
        for (int d = 0; d < 3; ++d) {
            cJSON_AddItemToArray(devices,
                                 cJSON_CreateString(("VM" + std::to_string(100000 + i * 3 + d)).c_str()));
        }
        cJSON_AddItemToArray(info, entry);
        cJSON_AddItemToArray(table.get(), script);
    }
    return table;
}

void Line(const char* what, double seconds) {
    std::printf("{\"measure\":\"%s\",\"seconds\":%.4f}\n", what, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string program = std::string(cwd) + "\\store_bench\\";
    CreateDirectoryA(program.c_str(), nullptr);
    CreateDirectoryA((program + "config").c_str(), nullptr);

    const JsonPtr documents[2] = {ScriptList(), RunConfigTable()};
    CStoreFile files[2] = {CStoreFile(program + "config\\Script.cfg", kScriptStoreKey),
                           CStoreFile(program + "config\\Scriptcfg.cfg", kScriptStoreKey)};
    std::string plaintexts[2], hexTexts[2];
    for (int i = 0; i < 2; ++i) {
        DeleteFileA(files[i].path().c_str());
        files[i].Save(documents[i].get());
        plaintexts[i] = PrintFormatted(documents[i].get());
        hexTexts[i] = files[i].Encode(documents[i].get());
    }
    std::printf(
        "{\"scripts\":%d,\"runConfigurations\":%d,\"fileBytes\":[%zu,%zu],\"plaintextBytes\":[%zu,%zu]}\n",
        kScripts, kScripts, hexTexts[0].size(), hexTexts[1].size(), plaintexts[0].size(),
        plaintexts[1].size());

    const BlowfishCipher cipher(kScriptStoreKey);
    const double load = MedianOf(rounds, [&] {
        CScriptManager store(program, program + "users\\");
        if (store.GetScriptList().size() != kScripts || store.GetRunConfigCount(Uuid(7)) != 1)
            std::printf("bad load\n");
    });
    CScriptManager store(program, program + "users\\");
    const double save = MedianOf(rounds, [&] { store.SerializationImp(); });
    const double parse = MedianOf(rounds, [&] {
        for (const std::string& text : plaintexts) ParseJson(text);
    });
    const double print = MedianOf(rounds, [&] {
        for (const JsonPtr& document : documents) PrintFormatted(document.get());
    });
    const double decipher = MedianOf(rounds, [&] {
        for (const std::string& hex : hexTexts) cipher.DecryptFromHex(hex);
    });
    const double encipher = MedianOf(rounds, [&] {
        for (const std::string& text : plaintexts) cipher.EncryptToHex(text.c_str(), text.size() + 1);
    });
    const double read = MedianOf(rounds, [&] {
        std::string bytes;
        for (const CStoreFile& file : files) ReadWholeFile(file.path(), 0, &bytes);
    });
    const std::string scratch = program + "config\\scratch.cfg";
    const double write = MedianOf(rounds, [&] {
        for (const std::string& hex : hexTexts) ReplaceFileContent(scratch, hex);
    });
    Line("store load (3 files)", load);
    Line("store save (3 files)", save);
    Line("JSON parse alone", parse);
    Line("JSON formatted print alone", print);
    Line("cipher: hex to plaintext alone", decipher);
    Line("cipher: plaintext to hex alone", encipher);
    Line("whole-file read alone", read);
    Line("replacing write alone", write);
    std::printf("{\"loadOverReadDecipherParse\":%.2f,\"saveOverPrintEncipherWrite\":%.2f}\n",
                load / (read + decipher + parse), save / (print + encipher + write));
    return 0;
}
