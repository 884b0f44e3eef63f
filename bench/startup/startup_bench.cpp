// The whole start-up (MainLoad on a new window Main) on the offscreen platform, in a private
// temporary account: with the maker's test server on loopback answering its two https
// requests, and with a proxy that refuses them; beside the same two requests alone.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/program_values.h"
#include "app/startup.h"
#include "bench/own_account.h"
#include "internet/internet.h"
#include "platform/form.h"
#include "tests/internet/maker_server.h"

namespace {

std::unique_ptr<platform::FormApplication> application;
std::unique_ptr<MakerServer> server;
std::string serverProxy;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void UseProxy(const std::string& proxy) {
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("https_proxy", proxy.c_str(), 1);
}

void Startup(benchmark::State& state) {
    for (auto _ : state) {
        ResetProgramState();
        MainWindow window(*application);
        benchmark::DoNotOptimize(MainLoad());
    }
}

void BM_StartupWithServer(benchmark::State& state) {
    UseProxy(serverProxy);
    Startup(state);
}
BENCHMARK(BM_StartupWithServer)->Unit(benchmark::kMillisecond);

void BM_StartupServerRefused(benchmark::State& state) {
    UseProxy(MakerServer::RefusingProxy());
    Startup(state);
}
BENCHMARK(BM_StartupServerRefused)->Unit(benchmark::kMillisecond);

// The reference: the run ping, the update list and nothing else.
void BM_TheTwoRequestsAlone(benchmark::State& state) {
    UseProxy(serverProxy);
    ResetProgramState();
    MainWindow window(*application);
    MainLoad();
    for (auto _ : state) {
        SetBaseUrl();
        DownloadFile(BaseUrl + "_menu-run", TempFolder + "\\_log");
        benchmark::DoNotOptimize(
            DownloadFile(BaseUrl + "_updates.dat", TempFolder + "\\_updates.dat"));
    }
}
BENCHMARK(BM_TheTwoRequestsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path root = EnterOwnAccount("vmbench");
    if (root.empty()) {
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(Quiet);
    application = platform::CreateFormApplication(argc, argv);
    server = std::make_unique<MakerServer>();
    if (!server->Start()) {
        return 1;
    }
    server->Serve("/_menu-run", "counted\n");
    serverProxy = "http://127.0.0.1:" + std::to_string(server->Port());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    application.reset();
    fs::remove_all(root);
    return 0;
}
