function test_resampling()
  % volWarpSample, stackSample and gridResample: usage texts, refusals, the range rules at the
  % edges, the kept state of volWarpSample, trilinear values against interp3, and Ctrl+C.
  rand('seed', 8); randn('seed', 8);
  usage_texts();
  refusals();
  volwarp_edges();
  volwarp_transform();
  volwarp_kept_state();
  volwarp_against_interp3();
  stack_sampling();
  grid_sampling();
  grid_against_interp3();
  grid_interruptible();
  printf('test_resampling: all passed\n');
end

function usage_texts()
  expect_usage('volWarpSample', ["volWarpSample(volume,samp,xformParams)\n" ...
    "\n  volume: uint8 or single-precision image volume\n" ...
    "  samp:  data points to interpolate (Nx3)\n" ...
    "  xformParams (optional): 1x15 parameter Rohde coordiante tranformation params.\n" ...
    "     0-2 translations, 3-5 Euler angle rotations, 6-14 warp params, 15 phase-encode direction (1, 2 or 3).\n"]);
  expect_usage('stackSample', ["stackSample(volume,sagSize,numSlices,samp,badval)\n" ...
    "\n  volume: volume anatomy data with size 1xprod(sagSize)*numSlices\n" ...
    "  sagSize: size of sagittal anatomy slices\n" ...
    "  numSlices: number of sagittal anatomy slices\n" ...
    "  samp:  data points to interpolate with size prod(sagSize)x3\n" ...
    "  badval (optional): returned for points outside anatomy cube.  0.0 is default\n"]);
  expect_usage('gridResample', ["inp = gridResample(vol, NxI, NyI, NzI, scaleFac, rot, trans, <badval>)\n" ...
    "\n  vol: volume anatomy data (3D array)\n" ...
    "  NxI, NyI, NzI: size of the gridResample\n" ...
    "  scaleFac: sampling rates (first row: gridResample; second: volume)\n" ...
    "  rot:  3x3 rotation matrix\n" ...
    "  trans:  1x3 translation matrix\n" ...
    "  badval (opt.): returned for points outside volume (default=0)\n"]);
end

function refusals()
  V = zeros(4, 4, 4, 'uint8');
  P = [2; 2; 2];
  vol = zeros(3, 4, 5);
  clear volWarpSample
  % {module, message, arguments...}; the first failing check reports.
  cases = {
    'volWarpSample', 'volWarpSample needs at least two arguments.', {V}
    'volWarpSample', 'Arg 1 must be a uint8 or single XxYxZ array or empty.', {zeros(4, 4, 4), P}
    'volWarpSample', 'Arg 1 must be a uint8 or single XxYxZ array or empty.', {zeros(4, 4, 'uint8'), P}
    'volWarpSample', 'Arg 1 must be a uint8 or single XxYxZ array or empty.', {uint8(7), P}
    'volWarpSample', 'Arg 1 must be a uint8 or single XxYxZ array or empty.', {zeros(2, 2, 2, 2, 'single'), P}
    'volWarpSample', 'Arg 1 must be a uint8 or single XxYxZ array or empty.', {int16(V), 'not points'}
    'volWarpSample', 'Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.', {V, single(P)}
    'volWarpSample', 'Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.', {V, P + 1i}
    'volWarpSample', 'Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.', {V, P'}
    'volWarpSample', 'Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.', {V, 2}
    'volWarpSample', 'Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.', {V, ones(3, 2, 2)}
    'volWarpSample', 'Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.', {V, sparse(P)}
    'volWarpSample', 'Arg 3 must be a *real* *1x15*  *double* array of Rohde tranform params.', {V, P, zeros(1, 14)}
    'volWarpSample', 'Arg 3 must be a *real* *1x15*  *double* array of Rohde tranform params.', {V, P, single(zeros(1, 15))}
    'volWarpSample', 'Arg 3 must be a *real* *1x15*  *double* array of Rohde tranform params.', {V, P, complex(zeros(1, 15), 1)}
    'volWarpSample', 'Arg 3 must be a *real* *1x15*  *double* array of Rohde tranform params.', {V, P, sparse(ones(1, 15))}
    'volWarpSample', 'Arg 3 must be a *real* *1x15*  *double* array of Rohde tranform params.', {V, P, 1}
    % nothing kept yet: the volume is missed before the points
    'volWarpSample', 'Arg 1 is empty, but I have no stored data- please reinitialize.', {uint8([]), []}
    'volWarpSample', 'Arg 1 is empty, but I have no stored data- please reinitialize.', {[], P}
    'volWarpSample', 'Arg 2  is empty, but I have no stored coordinates- please reinitialize.', {V, []}
    'stackSample', 'stackSample needs at least four arguments.', {1}
    'stackSample', 'stackSample needs at least four arguments.', {1, [1 1], 1}
    'stackSample', 'stackSample: null ptr for input matrix.', {[], [1 1], 1, [1 1 1]}
    'stackSample', 'volume must be a real double array.', {int16(1:8), [2 2], 2, [1 1 1]}
    'stackSample', 'volume must be a real double array.', {complex(1:8, 1), [2 2], 2, [1 1 1]}
    'stackSample', 'sagSize must hold the rows and columns of a slice.', {1:8, 2, 2, [1 1 1]}
    'stackSample', 'sagSize must hold the rows and columns of a slice.', {1:8, {2, 2}, 2, [1 1 1]}
    'stackSample', 'numSlices must be a number.', {1:8, [2 2], [], [1 1 1]}
    'stackSample', 'samp must be a real Nx3 double array.', {1:8, [2 2], 2, [1 1 1]'}
    'stackSample', 'samp must be a real Nx3 double array.', {1:8, [2 2], 2, single([1 1 1])}
    'stackSample', 'samp must be a real Nx3 double array.', {1:8, [2 2], 2, 1}
    'stackSample', 'volume has fewer than prod(sagSize)*numSlices elements.', {1:7, [2 2], 2, [1 1 1]}
    'stackSample', 'volume has fewer than prod(sagSize)*numSlices elements.', {1, [2 2], 2, zeros(0, 3)}
    'gridResample', 'gridResample needs at least seven arguments.', {vol}
    'gridResample', 'gridResample needs at least seven arguments.', {vol, 2, 2, 2, ones(2, 3), eye(3)}
    'gridResample', 'vol must be a real double array.', {single(vol), 2, 2, 2, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'vol must be a 3-D array.', {zeros(3, 4), 2, 2, 2, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'vol must be a 3-D array.', {5, 2, 2, 2, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI, NyI and NzI must be numbers.', {vol, [], 2, 2, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI, NyI and NzI must be numbers.', {vol, 2, 2, 'z', ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'scaleFac must be a real 2x3 double array.', {vol, 2, 2, 2, ones(3, 2), eye(3), [0 0 0]}
    'gridResample', 'scaleFac must be a real 2x3 double array.', {vol, 2, 2, 2, ones(1, 6), eye(3), [0 0 0]}
    'gridResample', 'rot must be a real 3x3 double array.', {vol, 2, 2, 2, ones(2, 3), eye(2), [0 0 0]}
    'gridResample', 'rot must be a real 3x3 double array.', {vol, 2, 2, 2, ones(2, 3), 1, [0 0 0]}
    'gridResample', 'trans must be a real double array of 3 elements.', {vol, 2, 2, 2, ones(2, 3), eye(3), [0 0]}
    'gridResample', 'trans must be a real double array of 3 elements.', {vol, 2, 2, 2, ones(2, 3), eye(3), []}
    'gridResample', 'scaleFac must hold positive finite sampling rates.', {vol, 2, 2, 2, [1 0 1; 1 1 1], eye(3), [0 0 0]}
    'gridResample', 'scaleFac must hold positive finite sampling rates.', {vol, 2, 2, 2, [1 1 1; 1 1 -1], eye(3), [0 0 0]}
    'gridResample', 'scaleFac must hold positive finite sampling rates.', {vol, 2, 2, 2, [1 1 1; 1 NaN 1], eye(3), [0 0 0]}
    'gridResample', 'scaleFac must hold positive finite sampling rates.', {vol, 2, 2, 2, [Inf 1 1; 1 1 1], eye(3), [0 0 0]}
    'gridResample', 'scaleFac asks for more than 2^20 sub-samples a voxel.', {vol, 2, 2, 2, [1e-3 1e-3 1e-3; 1 1 1], eye(3), [0 0 0]}
    'gridResample', 'NxI*NyI*NzI is too large.', {vol, 2^62, 2, 2, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI*NyI*NzI is too large.', {vol, 1e15, 1e15, 1, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI*NyI*NzI is too large.', {vol, 2^20, 2^20, 2, ones(2, 3), eye(3), [0 0 0]}
    % an empty grid with an axis beyond the limit
    'gridResample', 'NxI, NyI and NzI must be at most 2^40.', {vol, 1, 0, 2^62, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI, NyI and NzI must be at most 2^40.', {vol, 2^62, 0, 1, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI, NyI and NzI must be at most 2^40.', {vol, 0, 1e15, 1e15, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI, NyI and NzI must be at most 2^40.', {vol, 2^40 + 1, 0, 1, ones(2, 3), eye(3), [0 0 0]}
    'gridResample', 'NxI, NyI and NzI must be at most 2^40.', {vol, Inf, 2, 2, ones(2, 3), eye(3), [0 0 0]}
  };
  for c = 1:rows(cases)
    expect_error(cases{c, 1}, cases{c, 2}, cases{c, 3}{:});
  end
end

% A uint8 volume whose values change only along `axis`, from `first` to `last` linearly, with
% `n` planes along that axis and 3 along the others.
function V = ramp(axis, n, first, last, cls)
  reps = [3 3 3];
  reps(axis) = 1;
  values = reshape(linspace(first, last, n), [ones(1, axis - 1) n 1]);
  V = cast(repmat(values, reps), cls);
end

function volwarp_edges()
  % {axis size, first plane, last plane, coordinate on the axis, badval, expected uint8, expected single}
  % (the other two coordinates are 2, well inside)
  cases = {
    10, 100, 190,   1,   44, 100, 100     % coordinate 1 is the first plane
    10, 100, 190,   5.5, 44, 145, 145
    10, 100, 190,   0.5, 44,  95,  95     % extrapolated below the first plane
    10, 100, 190,  -0.5, 44, 100, 100     % (-1, 0] takes the first plane
    10, 100, 190,  -1,   44,  44,  44     % outside
    10, 100, 190,  10.7, 44, 190, 190     % [n, n + 1) takes the last plane
    10, 100, 190,  11,   44,  44,  44
    10, 100, 190,  NaN,  44,  44,  44
    10, 100, 190,  Inf,  44,  44,  44
    10, 100, 190,  -Inf, 44,  44,  44
    10, 100, 190,   9.99, 0, 189, 189.9   % uint8 truncates toward zero
     2,  10, 250,   0.5, 44,   0, -110    % uint8 clamps below 0, single does not
     2, 250,  10,   0.5, 44, 255,  370    % ... and above 255
     2, 200, 255,   1.99, 0, 254, 254.45  % 254.45 truncates to 254
    10, 100, 190,  -5,  300,  44, 300     % badval's low 8 bits on the uint8 path
    10, 100, 190,  -5,   -1, 255,  -1
    10, 100, 190,  -5, 300.7, 44, 300.7
     1,  77,  77,   1.9, 0,  77,  77      % a single plane spans (-1, 2)
     1,  77,  77,   2,   9,   9,   9
  };
  for axis = 1:2   % a trailing size of 1 would drop the third dimension
    for c = 1:rows(cases)
      [n, first, last, q, badval, e8, es] = cases{c, :};
      P = [2; 2; 2];
      P(axis) = q;
      label = sprintf('volWarpSample axis %d, case %d', axis, c);
      out8 = volWarpSample(ramp(axis, n, first, last, 'uint8'), P, [], badval);
      expect_class(label, out8, 'uint8');
      expect_near(label, out8, uint8(e8));
      outs = volWarpSample(ramp(axis, n, first, last, 'single'), P, [], badval);
      expect_class(label, outs, 'single');
      expect_near(label, outs, single(es), 1e-4);
    end
  end
  % Third axis, and the default badval (also when the fourth input is empty).
  V = ramp(3, 10, 100, 190, 'uint8');
  expect_near('volWarpSample third axis', volWarpSample(V, [2 2 2 2; 2 2 2 2; 0.5 10.7 11 -1]), ...
              uint8([95 190 0 0]));
  expect_near('volWarpSample empty badval', volWarpSample(V, [2; 2; 11], [], []), uint8(0));
  % A 3x0 list is empty too: it reuses the kept point (2, 2, 11).
  expect_near('volWarpSample 3x0 points', volWarpSample(V, zeros(3, 0), [], 5), uint8(5));
end

function volwarp_transform()
  % On a linear volume trilinear sampling is exact, so a moved point's value tells where it went.
  [i, j, k] = ndgrid(1:10, 1:10, 1:10);
  V = single(100 * i + 10 * j + k);
  value = @(p) 100 * p(1) + 10 * p(2) + p(3);
  P = [4; 5; 6];
  % eddy-current displacement d = 0.5 * x' = 2 moves the phase-encode axis
  % {phase-encode direction, expected point}
  cases = {1, [2 5 6]; 2, [4 3 6]; 2.9, [4 3 6]; 3, [4 5 4]; 0, [4 3 6]; 7, [4 3 6]; -1, [4 3 6]};
  for c = 1:rows(cases)
    params = zeros(1, 15);
    params(7) = 0.5;
    params(15) = cases{c, 1};
    expect_near(sprintf('phase-encode %g', cases{c, 1}), volWarpSample(V, P, params), ...
                single(value(cases{c, 2})), 1e-3);
  end
  % Each warp coefficient with its own term, displacing y' (pe = 2).
  x = 4; y = 5; z = 6;
  terms = [x, y, z, x * y, x * z, y * z, x^2 - y^2, 2 * z^2 - x^2 - y^2];
  for w = 1:8
    params = zeros(1, 15);
    params(6 + w) = 0.01;
    params(15) = 2;
    expected = value([x, y - 0.01 * terms(w), z]);
    expect_near(sprintf('warp term %d', w), volWarpSample(V, P, params), single(expected), 1e-3);
  end
end

function volwarp_kept_state()
  V8 = uint8(reshape(mod((1:4*5*6) * 37, 256), 4, 5, 6));
  Vs = single(reshape(1:7*3*3, 7, 3, 3));
  % The second point is inside 4x5x6 but outside 7x3x3.
  P1 = [1.5 2.5 3.5; 1.5 4.5 2; 2 3 2.5];
  P2 = [3.2; 2.2; 4.2];
  clear volWarpSample
  first = volWarpSample(V8, P1);
  expect_near('kept volume, new points', volWarpSample(uint8([]), P2), volWarpSample(V8, P2));
  expect_near('kept volume and points', volWarpSample(uint8([]), []), volWarpSample(V8, P2));
  expect_error('volWarpSample', 'Arg 1 is empty, but I have no stored data- please reinitialize.', [], P1);
  % A single volume of another size replaces the single store only: each store keeps its own
  % dimensions, so the uint8 volume is still sampled as 4x5x6.
  % element (i, j, k) of Vs is i + 7 (j - 1) + 21 (k - 1)
  expect_near('single volume', volWarpSample(Vs, P1), single([26 0 42]));
  expect_near('kept single volume', volWarpSample([], P1), single([26 0 42]));
  expect_class('kept single volume', volWarpSample(zeros(0, 3), P1), 'single');
  expect_near('kept uint8 volume after a single one', volWarpSample(uint8([]), P1), first);
  % A failure after the volume is copied leaves the new volume kept.
  clear volWarpSample
  expect_error('volWarpSample', 'Arg 2  is empty, but I have no stored coordinates- please reinitialize.', V8, []);
  expect_near('volume kept by a failed call', volWarpSample(uint8([]), P1), first);
  % Clearing the module frees everything.
  clear volWarpSample
  expect_error('volWarpSample', 'Arg 1 is empty, but I have no stored data- please reinitialize.', uint8([]), P1);
  expect_error('volWarpSample', 'Arg 2  is empty, but I have no stored coordinates- please reinitialize.', V8, []);
end

function volwarp_against_interp3()
  V = randi([0 255], 9, 11, 8);
  n = 400;
  P = [1 + 7.999 * rand(1, n); 1 + 9.999 * rand(1, n); 1 + 6.999 * rand(1, n)];
  % interp3 takes the column (second) coordinate first.
  expected = interp3(V, P(2, :), P(1, :), P(3, :));
  expect_near('single vs interp3', volWarpSample(single(V), P), expected, 1e-3);
  out8 = double(volWarpSample(uint8(V), P));
  if any(out8 > expected + 1e-9 | out8 <= expected - 1 - 1e-9)
    error('uint8 samples are not the truncated interp3 values');
  end
  % A rigid motion and a warp: the moved points, computed from the rotation matrices, sampled
  % by interp3 where they stay inside.
  params = [0.3 -0.2 0.4, 0.05 -0.04 0.03, 1e-3 -2e-3 1e-3 1e-4 -1e-4 2e-4 1e-4 -5e-5, 3];
  Rx = @(a) [1 0 0; 0 cos(a) sin(a); 0 -sin(a) cos(a)];
  Ry = @(a) [cos(a) 0 sin(a); 0 1 0; -sin(a) 0 cos(a)];
  Rz = @(a) [cos(a) sin(a) 0; -sin(a) cos(a) 0; 0 0 1];
  M = Rx(params(4)) * Ry(params(5)) * Rz(params(6)) * P + params(1:3)';
  x = M(1, :); y = M(2, :); z = M(3, :);
  w = params(7:14);
  d = w(1) * x + w(2) * y + w(3) * z + w(4) * x .* y + w(5) * x .* z + w(6) * y .* z + ...
      w(7) * (x.^2 - y.^2) + w(8) * (2 * z.^2 - x.^2 - y.^2);
  M(3, :) -= d;
  inside = all(M >= 1 & M < size(V)', 1);
  if sum(inside) < n / 2
    error('too few moved points inside');
  end
  out = volWarpSample(single(V), P, params, -1);
  expect_near('moved vs interp3', out(inside), ...
              interp3(V, M(2, inside), M(1, inside), M(3, inside)), 1e-3);
end

function stack_sampling()
  % A linear volume of 4 rows, 5 columns and 3 slices, stored as a row: trilinear values are
  % exact, and the [1, size) range puts the last row, column and slice outside.
  [r, c, s] = ndgrid(1:4, 1:5, 1:3);
  vol = reshape(100 * r + 10 * c + s, 1, []);
  f = @(cc, rr, ss) 100 * rr + 10 * cc + ss;
  % {column, row, slice, expected (NaN: badval)}
  cases = {
    1, 1, 1, f(1, 1, 1)
    4.99, 3.5, 2.5, f(4.99, 3.5, 2.5)
    2.25, 3.999, 1.75, f(2.25, 3.999, 1.75)
    5, 2, 2, NaN
    2, 4, 2, NaN
    2, 2, 3, NaN
    0.999, 2, 2, NaN
    2, 0.5, 2, NaN
    2, 2, -1, NaN
    NaN, 2, 2, NaN
    Inf, 2, 2, NaN
  };
  samp = cell2mat(cases(:, 1:3));
  expected = cell2mat(cases(:, 4))';
  out = stackSample(vol, [4 5], 3, samp, -7);
  expected(isnan(expected)) = -7;
  expect_near('stackSample', out, expected, 1e-9);
  expected(expected == -7) = 0;
  expect_near('stackSample default badval', stackSample(vol, [4 5], 3, samp), expected, 1e-9);
  expect_near('stackSample one point', stackSample(vol, [4 5 99], [3 9], [2 2 2], 5, 6), f(2, 2, 2));
  % Sizes below 2 hold no inside point, so even a 1-element volume is never read past its end.
  expect_near('stackSample size 1', stackSample(42, [1 1], 1, [1 1 1; 1.5 1 1], 3), [3 3]);
  expect_near('stackSample negative sizes', stackSample(42, [-4 -5], 3, [1 1 1], 3), 3);
  expect_near('stackSample no points', stackSample(vol, [4 5], 3, zeros(0, 3)), zeros(1, 0));
  expect_near('stackSample empty points', stackSample(vol, [4 5], 3, []), zeros(1, 0));
  % Against interp3 (which takes columns first, like samp) on random data.
  V = rand(6, 7, 5);
  n = 300;
  samp = [1 + 5.999 * rand(n, 1), 1 + 4.999 * rand(n, 1), 1 + 3.999 * rand(n, 1)];
  expect_near('stackSample vs interp3', stackSample(V(:)', [6 7], 5, samp), ...
              interp3(V, samp(:, 1), samp(:, 2), samp(:, 3))', 1e-12);
end

function grid_sampling()
  % A linear volume: Y = 4 rows, X = 5 columns, Z = 3 slices.
  [y, x, z] = ndgrid(1:4, 1:5, 1:3);
  vol = 100 * y + 10 * x + z;
  rates = ones(2, 3);
  % With the identity the grid is the volume's own; the last row, column and slice lie
  % exactly at the size, which is outside.
  expected = vol;
  expected(end, :, :) = NaN;
  expected(:, end, :) = NaN;
  expected(:, :, end) = NaN;
  out = gridResample(vol, 5, 4, 3, rates, eye(3), [0 0 0], NaN);
  expect_near('identity grid', out, expected, 1e-9);
  expected(isnan(expected)) = 0;
  expect_near('identity grid, default badval', gridResample(vol, 5, 4, 3, rates, eye(3), [0 0 0]), ...
              expected, 1e-9);
  % Output sizes follow NxI, NyI, NzI (columns, rows, slices); counts below 1 give empty axes.
  expect_near('grid size', size(gridResample(vol, 2, 3, 1, rates, eye(3), [0 0 0])), [3 2]);
  expect_near('grid size 0', size(gridResample(vol, 0, 3, 2, rates, eye(3), [0 0 0])), [3 0 2]);
  expect_near('grid size -2', size(gridResample(vol, -2, 3, 2, rates, eye(3), [0 0 0])), [3 0 2]);
  expect_near('grid size 2^40 x 0', size(gridResample(vol, 2^40, 0, 1, rates, eye(3), [0 0 0])), [0 2^40]);
  % A translation of (1, 0.5, 0.25) along (x, y, z).
  out = gridResample(vol, 3, 2, 1, rates, eye(3), [1 0.5 0.25]);
  [yy, xx] = ndgrid(1.5:2.5, 2:4);
  expect_near('translated grid', out, 100 * yy + 10 * xx + 1.25, 1e-9);
  % Volume rates of 2 along every axis: Dx = Dy = Dz = 2, and the mean of the 8 sub-samples of
  % a linear volume is its value at the voxel centre, scaled by 2.
  big = reshape(1:12*12*12, 12, 12, 12);
  [y, x, z] = ndgrid(1:5, 1:5, 1:5);
  out = gridResample(big, 5, 5, 5, [1 1 1; 2 2 2], eye(3), [0 0 0], NaN);
  expect_near('box of 8 sub-samples', out, (2 * y) + 12 * (2 * x - 1) + 144 * (2 * z - 1), 1e-9);
  % The largest volume rate sets all three factors: the z rate of 2 makes Dx = 2 as well, and
  % then the first column's sub-sample at x = 0.75 is outside.
  out = gridResample(big, 3, 3, 3, [1 1 1; 1 1 2], eye(3), [0 0 0], NaN);
  if !all(isnan(out(:, 1, :))(:)) || any(isnan(out(2:3, 2:3, 1:3))(:))
    error('sub-sample factors not taken from the largest volume rate');
  end
  % Volumes with an axis below 2 planes hold no inside point.
  expect_near('empty volume', gridResample(zeros(2, 2, 0), 2, 1, 1, rates, eye(3), [0 0 0], 8), [8 8]);
  expect_near('flat volume', gridResample(ones(1, 3, 3), 1, 1, 1, rates, eye(3), [0 0 0], 8), 8);
end

function grid_against_interp3()
  vol = rand(12, 13, 11);
  a = 0.3;
  R = [cos(a) -sin(a) 0; sin(a) cos(a) 0; 0 0 1];
  T = [2.5 -1.25 0.75];
  out = gridResample(vol, 14, 12, 10, ones(2, 3), R, T, NaN);
  [k, j, i] = ndgrid(1:12, 1:14, 1:10);   % rows, columns, slices of the output
  P = R * [j(:) k(:) i(:)]' + T';
  expected = interp3(vol, P(1, :), P(2, :), P(3, :));
  inside = all(fix(P) >= 1 & fix(P) <= [13; 12; 11] - 1, 1);
  if sum(inside) < 500 || sum(!inside) < 100
    error('the rotated grid should cover inside and outside points');
  end
  expect_near('rotated grid vs interp3', out(inside), expected(inside), 1e-12);
  if !all(isnan(out(!inside)))
    error('points outside the [1, size) range must give badval');
  end
end

% With rot 0 every sub-sample of every voxel falls on trans, inside the volume: 100^3
% sub-samples for each of 10^4 voxels, minutes of work that Ctrl+C must stop.
function grid_interruptible()
  expect_interruptible('gridResample', 1, ones(4, 4, 4), 100, 100, 1, ...
                       [0.01 0.01 0.01; 1 1 1], zeros(3), [2 2 2]);
end
