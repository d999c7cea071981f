#pragma once
// nginx beside the service in a benchmark: started from its own folder on a loopback port, serving
// given bytes as static files, so a table can say how the service compares with a server that only
// sends what it has.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_process.h"

namespace orvanta::bench {

// nginx with `workers` worker processes on 127.0.0.1:`port`, serving each (URL path, bytes) of
// `files` as a static file, from `dir`. False when nginx is not installed or did not start.
inline bool start_nginx(Process& p, const std::filesystem::path& dir, int port,
                        const std::vector<std::pair<std::string, std::string>>& files, int workers = 1) {
  namespace fs = std::filesystem;
  const auto nginx = find_on_path("nginx");
  if (!nginx) return false;
  fs::create_directories(dir / "logs");
  for (const auto& [url, bytes] : files) {
    const fs::path file = dir / "html" / url.substr(1);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    // nginx's workers run as an unprivileged user when it is started as root: they must reach the file.
    for (fs::path up = file.parent_path(); up != dir.parent_path().parent_path(); up = up.parent_path()) {
      std::error_code ec;
      fs::permissions(up,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                          fs::perms::others_exec,
                      ec);
    }
  }
  std::ofstream(dir / "nginx.conf") << "worker_processes " << workers << ";\nerror_log "
                                    << (dir / "logs/error.log").string() << ";\npid " << (dir / "nginx.pid").string()
                                    << ";\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n"
                                    << "  default_type application/json;\n  keepalive_requests 100000;\n"
                                    << "  sendfile on;\n"
                                    << "  client_body_temp_path " << (dir / "tmp").string() << ";\n"
                                    << "  server { listen 127.0.0.1:" << port << "; root " << (dir / "html").string()
                                    << "; }\n}\n";
  if (!spawn(p,
             {*nginx, "-p", dir.string(), "-e", (dir / "logs/error.log").string(), "-c", (dir / "nginx.conf").string(),
              "-g", "daemon off;"},
             {})) {
    return false;
  }
  using namespace std::chrono_literals;
  return wait_for_port(port, 5s);
}

}  // namespace orvanta::bench
