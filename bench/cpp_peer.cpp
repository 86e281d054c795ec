// The same series as a user would write it in plain C++: doubles, the C library's sin and cos, no
// rounding to 40 bits, the loops spread over the cores with OpenMP. The benchmark's peer, made
// fair: its OpenMP threads wait passively (spinning ones would take a shared core from the
// thread with work, and the process would mostly measure that), and --timed gives each case the
// better of one thread and all of them.
//
//   fourier_cpp_peer coefficients L N   a_0 ... a_N and b_1 ... b_N, as the listing needs them
//   fourier_cpp_peer picture L N        and every partial sum S_0 ... S_N at every grid point
//   fourier_cpp_peer --timed [REPEATS]  the benchmark's cases timed in this process: one JSON
//                                       object, each case's median in milliseconds
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <omp.h>
#include <unistd.h>

namespace {

constexpr double kPi = 3.1416;  // the program's pi
constexpr double kStep = 0.001;

struct Series {
  std::vector<double> x, f;  // the grid points x_1 ... x_m and the step function there
  double a0 = 0;
  std::vector<double> a, b;  // a[k - 1] = a_k, b[k - 1] = b_k
};

Series Coefficients(double l, int n) {
  Series s;
  const long m = std::lround(2 * l / kStep);
  for (long i = 1; i <= m; ++i) {
    s.x.push_back(-l + static_cast<double>(i) * kStep);
    s.f.push_back(s.x.back() < 0 ? -1.0 : 1.0);
  }
  double sum = 0;
  for (const double f : s.f) sum += f * (kStep * 0.5);
  s.a0 = sum / l;
  s.a.assign(static_cast<std::size_t>(n), 0.0);
  s.b.assign(static_cast<std::size_t>(n), 0.0);
#pragma omp parallel for schedule(dynamic)
  for (int k = 1; k <= n; ++k) {
    double cosines = 0, sines = 0;
    for (std::size_t i = 0; i < s.x.size(); ++i) {
      const double angle = k * kPi * s.x[i] / l;
      cosines += s.f[i] * kStep * std::cos(angle);
      sines += s.f[i] * kStep * std::sin(angle);
    }
    s.a[static_cast<std::size_t>(k - 1)] = cosines / l;
    s.b[static_cast<std::size_t>(k - 1)] = sines / l;
  }
  return s;
}

// Every order's partial sum at x_0 = -l and every grid point, sums[i * (n + 1) + j] = S_j(x_i):
// the curves of the mode 1 picture.
std::vector<double> PartialSums(const Series& s, double l) {
  const std::size_t orders = s.a.size() + 1, points = s.x.size() + 1;
  std::vector<double> sums(orders * points);
#pragma omp parallel for
  for (std::size_t i = 0; i < points; ++i) {
    const double x = i == 0 ? -l : s.x[i - 1];
    double sum = s.a0;
    sums[i * orders] = sum;
    for (std::size_t j = 1; j < orders; ++j) {
      const double angle = static_cast<double>(j) * kPi * x / l;
      sum += s.a[j - 1] * std::cos(angle) + s.b[j - 1] * std::sin(angle);
      sums[i * orders + j] = sum;
    }
  }
  return sums;
}

// A number from all the results, printed so that none of them is left uncomputed.
double Checksum(const Series& s, const std::vector<double>& sums) {
  double total = s.a0;
  for (std::size_t k = 0; k < s.a.size(); ++k) total += s.a[k] + s.b[k];
  for (const double sum : sums) total += sum * 1e-9;
  return total;
}

double MedianMsOn(const std::function<void()>& work, int repeats) {
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The better of the work's medians on one thread and on all the process may use.
double MedianMs(const std::function<void()>& work, int repeats) {
  const int all = omp_get_max_threads();
  omp_set_num_threads(1);
  const double one = MedianMsOn(work, repeats);
  omp_set_num_threads(all);
  return all == 1 ? one : std::min(one, MedianMsOn(work, repeats));
}

// OpenMP reads its wait policy once, as the process starts: without one in the environment, the
// peer starts itself again with passive waiting. True when it could not.
bool WaitPassively(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr) return false;
  setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
  execv("/proc/self/exe", argv);
  return true;
}

int Timed(int repeats) {
  double sink = 0;
  const auto coefficients = [&](double l, int n) {
    return [&sink, l, n] { sink += Checksum(Coefficients(l, n), {}); };
  };
  const auto picture = [&](double l, int n) {
    return [&sink, l, n] {
      const Series s = Coefficients(l, n);
      sink += Checksum(s, PartialSums(s, l));
    };
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"coefficients_l16_38_n100", coefficients(16.38, 100)},
      {"coefficients_and_picture_l1_n100", picture(1, 100)},
      {"coefficients_and_picture_l16_38_n100", picture(16.38, 100)},
      {"coefficients_l1000_n20", coefficients(1000, 20)},
  };
  const char* separator = "{";
  for (const auto& [name, work] : cases) {
    std::printf("%s\"%s\": %.3f", separator, name, MedianMs(work, repeats));
    separator = ", ";
  }
  std::printf("}\n");
  std::fprintf(stderr, "checksum %g\n", sink);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (WaitPassively(argv)) {
    std::perror("fourier_cpp_peer: cannot start again with passive waiting");
    return 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--timed") == 0) {
    return Timed(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5);
  }
  if (argc != 4 ||
      (std::strcmp(argv[1], "coefficients") != 0 && std::strcmp(argv[1], "picture") != 0)) {
    std::fprintf(stderr, "usage: %s coefficients|picture L N | --timed [REPEATS]\n", argv[0]);
    return 2;
  }
  const double l = std::atof(argv[2]);
  const int n = std::atoi(argv[3]);
  const Series s = Coefficients(l, n);
  const bool picture = std::strcmp(argv[1], "picture") == 0;
  std::printf("%.6f\n", Checksum(s, picture ? PartialSums(s, l) : std::vector<double>{}));
  return 0;
}
