// A one-reply HTTP server for download tests, and the reply of a whole answer.
#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// Answers every request on 127.0.0.1 with one fixed reply and closes the connection.
class OneReplyServer : public QTcpServer {
public:
    explicit OneReplyServer(QByteArray reply) : reply_(std::move(reply))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request_ += s->readAll();
                    if (request_.contains("\r\n\r\n")) {
                        s->write(reply_);
                        s->disconnectFromHost();
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Address(const char* path) const { return QString("127.0.0.1:%1%2").arg(serverPort()).arg(path); }
    const QByteArray& Request() const { return request_; }

private:
    QByteArray reply_;
    QByteArray request_;
};

inline QByteArray HttpReply(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
