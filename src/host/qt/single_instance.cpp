/*
 * Carries a one-line exchange over a local socket between a new launch and the process already
 * running. The new launch connects, sends the show request and blocks until a whole line comes
 * back. The listener works from its event loop: it runs the launch callback first and answers
 * afterwards.
 */
#include "host/qt/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace orvanta::host::qt {

namespace {

constexpr int kConnectMs = 1000;
// The running Shell answers from its event loop, which a busy page or a dialog may hold a moment.
constexpr int kAnswerMs = 5000;
constexpr const char* kShowRequest = "show\n";
constexpr const char* kShown = "shown\n";

}  // namespace

HandOver hand_over_to_running_instance(const std::filesystem::path& socket) {
  QLocalSocket peer;
  peer.connectToServer(QString::fromStdString(socket.string()));
  if (!peer.waitForConnected(kConnectMs)) return HandOver::None;
  peer.write(kShowRequest);
  if (!peer.waitForBytesWritten(kAnswerMs)) return HandOver::NoAnswer;
  QByteArray answer;
  // The answer may arrive in pieces, such as "sho" and then "wn\n". Each wait gets its own
  // kAnswerMs, and a peer that disconnects early ends in NoAnswer.
  while (!answer.contains('\n')) {
    if (!peer.waitForReadyRead(kAnswerMs)) return HandOver::NoAnswer;
    answer += peer.readAll();
  }
  return answer == kShown ? HandOver::Done : HandOver::NoAnswer;
}

InstanceListener::InstanceListener(QObject* parent) : QObject(parent), server_(std::make_unique<QLocalServer>()) {}

InstanceListener::~InstanceListener() = default;

Status InstanceListener::listen(const std::filesystem::path& socket, std::function<void()> on_launch) {
  on_launch_ = std::move(on_launch);
  const QString name = QString::fromStdString(socket.string());
  // Must come before listen(), because the access options are applied when the socket is created.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    // The caller found nobody answering there: what is left is a crashed Shell's socket file.
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
      return fail(server_->errorString().toStdString());
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return fail(server_->errorString().toStdString());
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceListener::answer_launch);
  return success();
}

void InstanceListener::answer_launch() {
  // One signal may stand for several waiting connections, so the queue is drained.
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
      // A partial line stays buffered until the next readyRead.
      if (!peer->canReadLine()) return;
      const QByteArray request = peer->readLine();
      if (request != kShowRequest) {
        peer->disconnectFromServer();
        return;
      }
      // Runs before the reply, so a slow callback uses up the time the other launch is willing to
      // wait.
      if (on_launch_) on_launch_();
      peer->write(kShown);
      peer->flush();
      peer->disconnectFromServer();
    });
  }
}

}  // namespace orvanta::host::qt
