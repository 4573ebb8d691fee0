#pragma once
// The statistics screen: rates, totals, connection time and the chart of the
// last samples, all as the screen shows them.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

namespace keln {

class AppState;

class SoftStatsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY changed)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY changed)
    Q_PROPERTY(QString sentText READ sentText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // With fewer than two samples the chart shows its placeholder.
    Q_PROPERTY(bool hasChart READ hasChart NOTIFY changed)
    // The last samples, oldest first (Mbit/s).
    Q_PROPERTY(QList<double> series READ series NOTIFY changed)

public:
    explicit SoftStatsModel(AppState& state, QObject* parent = nullptr);

    QString rateText() const;
    QString downloadText() const;
    QString uploadText() const;
    QString receivedText() const;
    QString sentText() const;
    QString timeText() const;
    bool hasChart() const;
    QList<double> series() const;

    // The polyline through the samples in a drawing area of this size
    // (values that are not finite count as 0); none below two samples.
    static QList<QPointF> polylineOf(const QList<double>& samples, double width, double height);
    Q_INVOKABLE QList<QPointF> polyline(const QList<double>& samples, double width, double height) const
    {
        return polylineOf(samples, width, height);
    }
    // The four grid lines' heights.
    Q_INVOKABLE QList<double> gridLines(double height) const;
    static double scaleTop(const QList<double>& samples);

signals:
    void changed();

private:
    bool _connected() const;

    AppState& _state;
};

} // namespace keln
