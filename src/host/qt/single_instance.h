#pragma once
// One Orvanta per user: the first launch listens on a local socket in the data folder; a later launch
// hands over to it (the running one shows its window, from the tray too) and ends at once, before it
// touches the service's port.
#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/result.h"

class QLocalServer;

namespace orvanta::host::qt {

inline constexpr const char* kInstanceSocketName = "instance.sock";

enum class HandOver {
  None,      // nobody listens (or a crashed Shell left its socket): this launch is the one
  Done,      // the running Orvanta shows its window
  NoAnswer,  // something listens but did not answer in time
};

// Asks the Orvanta listening on `socket` to show its window.
HandOver hand_over_to_running_instance(const std::filesystem::path& socket);

// Listens for later launches; each runs `on_launch` on the main thread, then is told it may end.
class InstanceListener : public QObject {
  Q_OBJECT
 public:
  explicit InstanceListener(QObject* parent = nullptr);
  ~InstanceListener() override;

  // A socket file nobody answers on (left by a Shell that crashed) is replaced. Only this user may
  // connect. Fails with the system's text.
  Status listen(const std::filesystem::path& socket, std::function<void()> on_launch);

 private:
  void answer_launch();

  std::unique_ptr<QLocalServer> server_;
  std::function<void()> on_launch_;
};

}  // namespace orvanta::host::qt
