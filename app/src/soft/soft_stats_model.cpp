/*
 * Turns the app state's live counters into the statistics screen's texts and chart geometry. Each
 * text is a dash, or whatever SoftFormat gives for a disconnected state, unless the VPN is
 * connected. The chart maps the speed series into a drawing area with a fixed margin, scaled so
 * that the largest finite sample sits below the top.
 */
#include "soft/soft_stats_model.hpp"

#include "soft/soft_format.hpp"
#include "state/app_state.hpp"

#include <algorithm>
#include <cmath>

namespace keln {
namespace {

// Pixels kept free above and below the plotted band; gridLines uses the same band.
constexpr double margin = 8;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

SoftStatsModel::SoftStatsModel(AppState& state, QObject* parent) : QObject(parent), _state(state)
{
    connect(&_state, &AppState::changed, this, &SoftStatsModel::changed);
}

bool SoftStatsModel::_connected() const { return _state.status() == VpnStatus::connected; }

QString SoftStatsModel::rateText() const
{
    return SoftFormat::rate(_connected(), _state.meterValid(), _state.speedMbps());
}

QString SoftStatsModel::downloadText() const
{
    return SoftFormat::rate(_connected(), _state.meterValid(), _state.meter().rxMbps);
}

QString SoftStatsModel::uploadText() const
{
    return SoftFormat::rate(_connected(), _state.meterValid(), _state.meter().txMbps);
}

QString SoftStatsModel::receivedText() const
{
    return _connected() ? SoftFormat::softBytes(_state.rxLabel()) : QStringLiteral("—");
}

QString SoftStatsModel::sentText() const
{
    return _connected() ? SoftFormat::softBytes(_state.txLabel()) : QStringLiteral("—");
}

QString SoftStatsModel::timeText() const
{
    return _connected() ? _state.sessionLabel() : QStringLiteral("—");
}

bool SoftStatsModel::hasChart() const { return _state.speedSeries().size() >= 2; }
QList<double> SoftStatsModel::series() const { return _state.speedSeries(); }

double SoftStatsModel::scaleTop(const QList<double>& samples)
{
    double largest = 0;
    for (const double sample : samples)
        largest = std::max(largest, finiteOrZero(sample));
    // Leaves 15% headroom above the peak and never drops below 1, so an all-zero series does not
    // divide by zero. For example, a peak of 20 gives 23, and a peak of 0.5 gives 1.
    return std::max(1.0, 1.15 * largest);
}

QList<QPointF> SoftStatsModel::polylineOf(const QList<double>& samples, double width, double height)
{
    QList<QPointF> points;
    if (samples.size() < 2)
        return points;
    const double top = scaleTop(samples);
    const double n = double(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const double v = std::clamp(finiteOrZero(samples[i]), 0.0, top);
        // x spreads the samples evenly from 0 to width, and y runs from height minus margin at 0
        // up to margin at top. For example, with height 100, top 23 and a value of 11.5, y is 100
        // - 8 - 84 * 0.5 = 50.
        points.append({double(i) * width / (n - 1), height - margin - (height - 2 * margin) * v / top});
    }
    return points;
}

QList<double> SoftStatsModel::gridLines(double height) const
{
    QList<double> lines;
    for (int i = 0; i < 4; ++i)
        lines.append(margin + i * (height - 2 * margin) / 3);
    return lines;
}

} // namespace keln
