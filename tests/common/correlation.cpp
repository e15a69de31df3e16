#include "correlation.h"

#include <cmath>

namespace {

double NccAt(const Plane& a, const Plane& b, int dx, int dy, int rowStep = 1)
{
    const int w = a.width;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    long n = 0;
    for (int y = 0; y < a.height; y += rowStep) {
        const int yb = y + dy;
        if (yb < 0 || yb >= b.height)
            continue;
        const float* ra = &a.v[static_cast<std::size_t>(y) * w];
        const float* rb = &b.v[static_cast<std::size_t>(yb) * w];
        for (int x = 0; x < w; ++x) {
            const double pa = ra[x];
            const double pb = rb[((x + dx) % w + w) % w];
            sa += pa;
            sb += pb;
            saa += pa * pa;
            sbb += pb * pb;
            sab += pa * pb;
            ++n;
        }
    }
    if (n == 0)
        return -1.0;
    const double cov = sab - sa * sb / n;
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va <= 0 || vb <= 0 ? 0.0 : cov / std::sqrt(va * vb);
}

// The circular shift of b's columns that best matches a's, over rows
// [y0, y1) of a against rows shifted by dy in b, by column means; to a
// fraction of a column from the peak's neighbours.
double BestColumnShift(const Plane& a, const Plane& b, int dy, int y0, int y1)
{
    const int w = a.width;
    std::vector<double> ma(w, 0.0), mb(w, 0.0);
    for (int y = y0; y < y1; ++y) {
        if (y + dy < 0 || y + dy >= b.height)
            continue;
        for (int x = 0; x < w; ++x) {
            ma[x] += a.v[static_cast<std::size_t>(y) * w + x];
            mb[x] += b.v[static_cast<std::size_t>(y + dy) * w + x];
        }
    }
    std::vector<double> sums(w, 0.0);
    int bestDx = 0;
    for (int dx = 0; dx < w; ++dx) {
        double s = 0;
        for (int x = 0; x < w; ++x)
            s += ma[x] * mb[(x + dx) % w];
        sums[dx] = s;
        if (s > sums[bestDx])
            bestDx = dx;
    }
    const double l = sums[(bestDx + w - 1) % w], m = sums[bestDx], h = sums[(bestDx + 1) % w];
    const double den = l - 2 * m + h;
    return bestDx + (den < 0.0 ? 0.5 * (l - h) / den : 0.0);
}

} // namespace

Match BestShiftCorrelation(const Plane& chart, const Plane& received, int maxDy)
{
    Match best;
    // Coarse search on every fourth row with column-mean shifts, then refine.
    for (int dy = 0; dy <= maxDy; ++dy) {
        const int dx = static_cast<int>(std::lround(BestColumnShift(chart, received, dy, 0, chart.height)));
        const double c = NccAt(chart, received, dx, dy, 4);
        if (c > best.ncc)
            best = Match{c, dx, dy};
    }
    Match refined = best;
    refined.ncc = -1;
    for (int dy = best.dy - 2; dy <= best.dy + 2; ++dy)
        for (int dx = best.dx - 3; dx <= best.dx + 3; ++dx) {
            const double c = NccAt(chart, received, dx, dy);
            if (c > refined.ncc)
                refined = Match{c, dx, dy};
        }
    return refined;
}

double SlantPer100Rows(const Plane& chart, const Plane& received, int dy)
{
    const int w = chart.width;
    const int band = 50;
    std::vector<double> ys, xs;
    double prev = 0;
    bool first = true;
    for (int y0 = 0; y0 + band <= chart.height; y0 += band) {
        double dx = BestColumnShift(chart, received, dy, y0, y0 + band);
        if (!first) {
            // Unwrap the circular shift.
            while (dx - prev > w / 2)
                dx -= w;
            while (prev - dx > w / 2)
                dx += w;
        }
        first = false;
        prev = dx;
        ys.push_back(y0 + band / 2.0);
        xs.push_back(dx);
    }
    const double n = static_cast<double>(ys.size());
    if (n < 2)
        return 0.0;
    double sy = 0, sx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        sy += ys[i];
        sx += xs[i];
        syy += ys[i] * ys[i];
        sxy += ys[i] * xs[i];
    }
    const double slope = (n * sxy - sy * sx) / (n * syy - sy * sy);
    return slope * 100.0;
}
