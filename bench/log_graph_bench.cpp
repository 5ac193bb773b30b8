// An hour of real-time log (120,000 samples of 15 channels, one every 30 ms)
// written with the log writer, read back, and drawn on a graph 1000 pixels
// wide: every trace reduced to its low and high per pixel column. Then one
// zoom step (a band a tenth of the graph wide), a scroll of the zoomed level
// and a zoom over nearly the whole graph, each reduced again. Prints the
// milliseconds; the targets: read, reduce and draw within 150 ms, each
// re-reduction and redraw within 16 ms (one frame). Drawing is the viewer's
// own graph picture: grid and 15 traces painted into its image.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "logging/log_file.h"
#include "logging/log_channels.h"
#include "logging/log_graph_math.h"
#include "logging/log_graph_view.h"
#include "support/figure_line.h"
#include "support/test_environment.h"

namespace {

constexpr int32_t Sample_Count = 120000;
constexpr int32_t Graph_Width_Px = 1000;
constexpr int32_t Graph_Height_Px = 318;
constexpr int Repeats = 10;

using Full_Scales = std::array<float, Log_Channel_Count>;

// The full scales of the fuel chip's channel table, as the viewer draws them.
Full_Scales Fuel_Chip_Scales()
{
    Full_Scales scales{};
    if (const std::optional<Log_Channel_Table> table = Channel_Table_For(30))
        for (size_t c = 0; c < scales.size(); ++c)
            scales[c] = (*table)[c].Channel_Full_Scale;
    return scales;
}

std::vector<Log_Sample> Hour_Of_Samples(const Full_Scales& table)
{
    std::vector<Log_Sample> samples(Sample_Count);
    uint32_t noise = 12345;
    for (int32_t h = 0; h < Sample_Count; ++h) {
        Log_Sample& s = samples[static_cast<size_t>(h)];
        const int32_t ms = h * 30;
        s.Elapsed_Ms = static_cast<int16_t>(ms % 1000);
        s.Elapsed_Sec = static_cast<int16_t>(ms / 1000 % 60);
        s.Elapsed_Min = static_cast<int16_t>(ms / 60000 % 60);
        for (size_t c = 0; c < Log_Channel_Count; ++c) {
            noise = noise * 1664525U + 1013904223U;
            const double wave = 0.5 + 0.4 * std::sin(h / (200.0 + 37.0 * static_cast<double>(c)));
            const double jitter = static_cast<double>(noise >> 16) / 65536.0 * 0.1;
            s.Channel_Value[c] = static_cast<float>((wave + jitter) * table[c]);
        }
    }
    return samples;
}

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The graph picture every step draws into.
Log_Graph_View* Graph = nullptr;

// All 15 traces over the columns the graph shows now, in one pass, drawn with
// the grid; returns the columns made.
size_t Reduce_All(const std::vector<Log_Sample>& samples, const Full_Scales& table, const Log_Zoom& zoom)
{
    std::array<Trace_Channel, Log_Channel_Count> channels;
    for (int c = 0; c < Log_Channel_Count; ++c)
        channels[static_cast<size_t>(c)] = Trace_Channel{c, table[static_cast<size_t>(c)]};
    size_t made = 0;
    std::vector<Log_Graph_View::Trace> traces;
    for (auto& columns : Visible_Trace_Columns(samples, channels, Graph_Height_Px, zoom)) {
        made += columns.size();
        traces.push_back(Log_Graph_View::Trace{std::move(columns), QColor::fromHsv(static_cast<int>(traces.size()) * 24, 255, 160)});
    }
    Graph->Show(Vertical_Grid_Lines(zoom), Horizontal_Grid_Lines(Graph_Height_Px), traces,
                zoom.Column_X(zoom.First_Column()));
    return made;
}

// The slowest of several runs of a re-reduction of the view `make` gives.
template <typename Make>
double Worst_Reduction_Ms(const std::vector<Log_Sample>& samples, const Full_Scales& table, Make make, size_t& made)
{
    double worst = 0;
    for (int i = 0; i < Repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Log_Zoom zoom = make();
        made = Reduce_All(samples, table, zoom);
        worst = std::max(worst, Ms(timer));
    }
    return worst;
}

bool Report(const char* what, double ms, double target)
{
    std::printf("%-52s %8.2f ms (target <= %.0f ms)%s\n", what, ms, target, ms <= target ? "" : "  MISSED");
    char target_text[32];
    std::snprintf(target_text, sizeof target_text, "<= %.0f ms", target);
    Print_Figure(std::string("one-hour log, ") + what, ms, 2, "ms", target_text, Met_If(ms <= target));
    return ms <= target;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Prepare_Test_Environment(home.path());
    QApplication app(argc, argv);
    Log_Graph_View graph(nullptr, Graph_Width_Px, Graph_Height_Px);
    Graph = &graph;

    const Full_Scales table = Fuel_Chip_Scales();
    const std::vector<Log_Sample> hour = Hour_Of_Samples(table);
    const QString path = home.filePath(QStringLiteral("hour.osl"));
    const QString failure = Write_Log_File(path, Log_File_Header{0, 1, 50}, hour);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    QString error;
    const auto loaded = Read_Log_File(path, &error);
    const double read_ms = Ms(step);
    if (!loaded || loaded->Samples.size() != hour.size()) {
        std::fprintf(stderr, "reading the log back failed: %s\n", qPrintable(error));
        return 1;
    }
    const std::vector<Log_Sample>& samples = loaded->Samples;
    step.restart();
    const Log_Zoom whole(loaded->Header.Log_Last_Index, Graph_Width_Px);
    const size_t whole_columns = Reduce_All(samples, table, whole);
    const double reduce_ms = Ms(step);
    const double load_and_reduce_ms = Ms(total);

    std::printf("%d samples of %d channels, %lld bytes on disk, graph %d pixels wide\n", Sample_Count,
                Log_Channel_Count, static_cast<long long>(QFileInfo(path).size()), Graph_Width_Px);
    std::printf("%-52s %8.2f ms\n", "read back", read_ms);
    {
        // Where the read's time goes: the disk, or the decoding.
        QElapsedTimer part;
        part.start();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const double disk_ms = Ms(part);
        part.restart();
        const auto decoded = Decode_Log_File(bytes);
        std::printf("%-52s %8.2f ms\n", "  of which the file's bytes (read again)", disk_ms);
        std::printf("%-52s %8.2f ms%s\n", "  and decoding them", Ms(part), decoded ? "" : " (failed)");
    }
    std::printf("%-52s %8.2f ms (%zu columns)\n", "reduce and draw 15 traces, whole hour", reduce_ms, whole_columns);
    bool ok = Report("read, reduce and draw", load_and_reduce_ms, 150);

    size_t made = 0;
    const double zoom_ms = Worst_Reduction_Ms(
        samples, table,
        [&] {
            Log_Zoom zoom = whole;
            zoom.Zoom_In(zoom.Band_For_Drag(400, 500));
            return zoom;
        },
        made);
    ok = Report("zoom to a tenth, reduce and draw (slowest of 10)", zoom_ms, 16) && ok;

    Log_Zoom zoomed = whole;
    zoomed.Zoom_In(zoomed.Band_For_Drag(400, 500));
    const double scroll_ms = Worst_Reduction_Ms(
        samples, table,
        [&] {
            Log_Zoom zoom = zoomed;
            zoom.Scroll_To(zoom.First_Column() + 40 * zoom.Scroll_Step());
            return zoom;
        },
        made);
    ok = Report("scroll the zoomed level and redraw (slowest of 10)", scroll_ms, 16) && ok;

    const double wide_ms = Worst_Reduction_Ms(
        samples, table,
        [&] {
            Log_Zoom zoom = whole;
            zoom.Zoom_In(zoom.Band_For_Drag(5, 995));
            return zoom;
        },
        made);
    ok = Report("zoom to 99 %, reduce and draw (slowest of 10)", wide_ms, 16) && ok;
    return ok ? 0 : 1;
}
