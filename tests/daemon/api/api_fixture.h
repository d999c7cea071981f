#pragma once
// One real orvanta-daemon per test, on a free port with its own data folder.
#include <gtest/gtest.h>

#include <memory>

#include "daemon_process.h"
#include "http_client.h"
#include "layouts.h"

namespace orvanta::testing {

class DaemonTest : public ::testing::Test {
 protected:
  void SetUp() override { start_daemon(); }

  void start_daemon(DaemonOptions options = {}) {
    daemon_ = std::make_unique<DaemonProcess>(std::move(options));
    ASSERT_TRUE(daemon_->start()) << daemon_->stderr_text();
    api_ = std::make_unique<HttpClient>(daemon_->port());
  }

  // Stops with "shutdown" and starts again on the same data.
  void restart_daemon() {
    daemon_->write_stdin("shutdown\n");
    ASSERT_TRUE(daemon_->wait_exit(std::chrono::seconds(3))) << "did not stop";
    ASSERT_TRUE(daemon_->start()) << daemon_->stderr_text();
    api_ = std::make_unique<HttpClient>(daemon_->port());
  }

  OJson create_preset(const std::string& name, const OJson& layout, std::optional<OJson> motion = std::nullopt) {
    OJson body{{"name", name}, {"superSource", layout}};
    if (motion) body["motion"] = *motion;
    const auto answer = api().post("/api/v1/presets", body);
    EXPECT_EQ(answer.status / 100, 2) << answer.body;
    return answer.json();
  }

  HttpClient& api() { return *api_; }
  DaemonProcess& daemon() { return *daemon_; }

  std::unique_ptr<DaemonProcess> daemon_;
  std::unique_ptr<HttpClient> api_;
};

}  // namespace orvanta::testing
