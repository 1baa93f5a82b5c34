function test_histograms()
  % valueTally, jointTally and jointTallyGrid: usage, refusals, the worked cases, the walk
  % limits, and both against references built from accumarray on random inputs.
  rand('seed', 84); randn('seed', 84);
  value_tally();
  joint_refusals();
  joint_cases();
  joint_walk();
  joint_against_reference();
  printf('test_histograms: all passed\n');
end

function value_tally()
  expect_usage('valueTally', ["[h, x] = valueTally(A, <Nbins>);\n" ...
                              "    Computes the histogram of a N-dimensional array (A), \n" ...
                              "    using Nbins intervals (default = 256). \n"]);
  % The maximum lands past the last bin and is folded into it.
  [h, x] = valueTally([0 1 2 3], 3);
  expect_near('valueTally counts', h, [1 1 2]);
  expect_near('valueTally centres', x, [0.5 1.5 2.5]);
  expect_near('valueTally one output', valueTally([3 0 1 2], 3), [1 1 2]);
  expect_near('valueTally Nbins truncated', valueTally([0 1 2 3], 3.9), [1 1 2]);
  expect_near('valueTally third input ignored', valueTally([0 1 2 3], 3, 7), valueTally([0 1 2 3]));
  expect_near('valueTally default bins', size(valueTally(1:10)), [1 256]);
  expect_near('valueTally one bin', valueTally([5 -1 2]', 1), 3);
  % NaN elements take no bin and do not move the range.
  [h, x] = valueTally([NaN 0 1 NaN 2 3], 3);
  expect_near('valueTally NaN', [h; x], [1 1 2; 0.5 1.5 2.5]);
  % Against accumarray on random data of several shapes.
  inputs = {randn(37, 23), 17; randi([0 9], 4, 5, 6), 10; rand(1, 1000) * 1e-3 + 5, 256; -rand(50, 1), 3};
  for c = 1:rows(inputs)
    [A, N] = inputs{c, :};
    lo = min(A(:)); hi = max(A(:));
    scale = N / (hi - lo);
    bin = min(fix((A(:) - lo) * scale) + 1, N);
    [h, x] = valueTally(A, N);
    expect_near(sprintf('valueTally counts %d', c), h, accumarray(bin, 1, [N 1])');
    expect_near(sprintf('valueTally centres %d', c), x, lo + 1 / scale / 2 + (0:N-1) / scale, 1e-12);
  end
  % Input with no defined bin for some element is refused.
  cases = {
    'A needs at least two elements that are not NaN.', {[]}
    'A needs at least two elements that are not NaN.', {7}
    'A needs at least two elements that are not NaN.', {[NaN 1 NaN]}
    'A needs at least two elements that are not NaN.', {NaN(3), 4}
    'A has no range: all its elements are equal.', {[2 2 2]}
    'A has no range: all its elements are equal.', {[2 NaN 2], 4}
    'A must not have infinite elements.', {[0 1 Inf]}
    'A must not have infinite elements.', {[-Inf 1 2]}
    'A''s range cannot be split into Nbins bins.', {[-realmax realmax]}
    'A''s range cannot be split into Nbins bins.', {[0 realmin * eps], 4}
    'A must be a real double array.', {int32([1 2 3])}
    'A must be a real double array.', {single([1 2 3])}
    'A must be a real double array.', {[1 2 3] + 1i}
    'A must be a real double array.', {sparse([1 2 3])}
    'A must be a real double array.', {'abc'}
    'Nbins must be a number.', {[1 2 3], []}
    'Nbins must be a number.', {[1 2 3], 'b'}
    'Nbins must be at least 1.', {[1 2 3], 0}
    'Nbins must be at least 1.', {[1 2 3], 0.9}
    'Nbins must be at least 1.', {[1 2 3], -3}
    'Nbins must be at least 1.', {[1 2 3], NaN}
    'Nbins is too large.', {[1 2 3], 2^41}
  };
  for c = 1:rows(cases)
    expect_error('valueTally', cases{c, 1}, cases{c, 2}{:});
  end
end

function joint_refusals()
  V = zeros(4, 4, 4, 'uint8');
  M = eye(4);
  for name = {'jointTally', 'jointTallyGrid'}
    name = name{1};
    cases = {
      'Incorrect usage.', {}
      'Incorrect usage.', {V, V, M}
      'Incorrect usage.', {V, V, M, V, [1 1 1], 1}
      'Wrong sort of data (1).', {double(V), V, M, V}
      'Wrong sort of data (1).', {int8(V), V, M, V}
      'Wrong sort of data (1).', {{V}, V, M, V}
      'Wrong number of dims (1).', {zeros(4, 4, 'uint8'), V, M, V}
      'Wrong number of dims (1).', {uint8(3), V, M, V}
      'Wrong number of dims (1).', {zeros(2, 2, 2, 2, 'uint8'), V, M, V}
      'Wrong sort of data (2).', {V, single(V), M, V}
      'Wrong number of dims (1).', {V, zeros(4, 4, 'uint8'), M, V}
      'Wrong sort of matrix.', {V, V, single(M), V}
      'Wrong sort of matrix.', {V, V, M + 1i, V}
      'Wrong sort of matrix.', {V, V, sparse(M), V}
      'Matrix must be 4x4.', {V, V, M(1:3, :), V}
      'Matrix must be 4x4.', {V, V, 1, V}
      'Matrix must be 4x4.', {V, V, ones(4, 4, 2), V}
      'Wrong sort of data (4).', {V, V, M, int16(V)}
      'Wrong number of dims (1).', {V, V, M, zeros(4, 4, 'uint8')}
      'W must not be smaller than VG along any dimension.', {V, V, M, zeros(4, 3, 4, 'uint8')}
      'W must not be smaller than VG along any dimension.', {V, V, M, zeros(4, 4, 0, 'uint8')}
      'Invalid skips.', {V, V, M, V, [1 1]}
      'Invalid skips.', {V, V, M, V, int32([1 1 1])}
      'Invalid skips.', {V, V, M, V, [1 1 1] + 1i}
      'Invalid skips.', {V, V, M, V, sparse([1 1 1])}
      'Invalid skips.', {V, V, M, V, []}
      'Skips must be positive.', {V, V, M, V, [1 0 1]}
      'Skips must be positive.', {V, V, M, V, [1 1 -2]}
      'Skips must be positive.', {V, V, M, V, [NaN 1 1]}
      'Skips are too small: the walk would exceed 2^40 samples.', {zeros(99, 99, 99, 'uint8'), V, M, zeros(99, 99, 99, 'uint8'), [1e-5 1e-5 1e-5]}
    };
    for c = 1:rows(cases)
      expect_error(name, cases{c, 1}, cases{c, 2}{:});
    end
    try
      [a, b] = feval(name, V, V, M, V);
      error('%s with two outputs succeeded', name);
    catch err
      if !strcmp(regexprep(err.message, ['^' name ': '], ''), 'Incorrect usage.')
        error('%s with two outputs: %s', name, err.message);
      end
    end
  end
end

function joint_cases()
  VG = uint8(randi([0 255], 9, 8, 7));
  W = uint8(randi([0 255], 9, 8, 7));
  M = [1 0.02 0 0.3; -0.01 1 0 -0.2; 0 0.03 1 0.1; 0 0 0 1];
  for name = {'jointTally', 'jointTallyGrid'}
    name = name{1};
    % VF at 255 puts the whole weight in row 255, none in the row below.
    H = feval(name, VG, 255 * ones(9, 8, 7, 'uint8'), M, W);
    expect_near([name ' size'], size(H), [256 256]);
    if any(any(H(1:255, :))) || !any(H(256, :))
      error('%s: VF of 255 must fill row 255 only', name);
    end
    % The jitter restarts with every call.
    VF = uint8(randi([0 255], 9, 8, 7));
    expect_near([name ' repeated'], feval(name, VG, VF, M, W, [1 2 1]), feval(name, VG, VF, M, W, [1 2 1]));
    % Empty volumes, or VF smaller than one cell, give no sample.
    empty = zeros(0, 0, 0, 'uint8');
    expect_near([name ' empty VG'], feval(name, empty, VF, M, empty), zeros(256));
    expect_near([name ' empty VF'], feval(name, VG, empty, M, W), zeros(256));
    expect_near([name ' VF 1x1x1 cells'], feval(name, VG, ones(1, 2, 2, 'uint8'), M, W), zeros(256));
    % No walk at all when a size minus its skip is at most 1.
    expect_near([name ' no walk'], feval(name, VG, VF, M, W, [1 1 6]), zeros(256));
  end
  % A sample at position (x, y, z) on the grid reads VG there exactly: with VF at 255 and full
  % weights, row 255 is the count of every VG value over the walked grid points.
  H = jointTallyGrid(VG, 255 * ones(9, 8, 7, 'uint8'), eye(4), 255 * ones(9, 8, 7, 'uint8'));
  walked = VG(1:7, 1:6, 1:5);
  expect_near('grid samples VG on its grid', H(256, :), accumarray(double(walked(:)) + 1, 1, [256 1])');
end

function joint_walk()
  % On a 10 x 10 x 10 VG with skips [1 1 1] the walk visits 1..8 on each axis; with VG holding
  % one coordinate, the columns of H count the visits per coordinate.
  [x, y, z] = ndgrid(1:10, 1:10, 1:10);
  full = 255 * ones(10, 10, 10, 'uint8');
  coords = {x, y, z};
  % {skips, visited x, visited y, visited z}
  cases = {
    [1 1 1], 1:8, 1:8, 1:8
    [2 3 4], [1 3 5 7], [1 4], [1 5]
    [1.5 1 1], [1 2.5 4 5.5 7], 1:8, 1:8   % 8.5 is not below 10 - 1.5
  };
  for c = 1:rows(cases)
    skips = cases{c, 1};
    visits = cases(c, 2:4);
    total = prod(cellfun(@numel, visits));
    for axis = 1:3
      VG = uint8(coords{axis});
      H = jointTallyGrid(VG, full, eye(4), full, skips);
      seen = find(H(256, :)) - 1;
      expected = unique(floor(visits{axis} + 0.5));   % VG intensity rounded half up
      if !isequal(seen, expected) || sum(H(:)) != total
        error('walk with skips %s, axis %d: columns %s, total %g', mat2str(skips), axis, ...
              mat2str(seen), sum(H(:)));
      end
      % The jittered walk takes the same number of samples.
      H = jointTally(VG, full, eye(4), full, skips);
      expect_near(sprintf('jittered total %d %d', c, axis), sum(H(:)), total, 1e-9);
    end
  end
end

function joint_against_reference()
  VG = uint8(randi([0 255], 12, 10, 9));
  VF = uint8(randi([0 255], 11, 13, 10));
  W = uint8(randi([0 255], 13, 11, 9));   % larger than VG: read with its own dimensions
  a = 0.1;
  M = [cos(a) -sin(a) 0 0.7; sin(a) cos(a) 0 -0.4; 0 0.05 1.02 0.3; 0 0 0 1];
  for skips = {[1 1 1], [2 1 3], [1.5 2 1]}
    skips = skips{1};
    for jittered = [false true]
      names = {'jointTallyGrid', 'jointTally'};
      name = names{jittered + 1};
      expected = reference_tally(VG, VF, M, W, skips, jittered);
      if sum(expected(:)) < 10
        error('reference holds too few samples');
      end
      H = feval(name, VG, VF, M, W, skips);
      expect_near(sprintf('%s skips %s', name, mat2str(skips)), H, expected, 1e-9);
    end
  end
end

% The joint histogram computed with vector operations in single precision, as the modules
% define it: walk, jitter, mapping through M, trilinear sampling, partial-volume rows.
function H = reference_tally(VG, VF, M, W, skips, jittered)
  table = single([0.656619, 0.891183, 0.488144, 0.992646, 0.373326, 0.531378, 0.181316, ...
    0.501944, 0.422195, 0.660427, 0.673653, 0.95733, 0.191866, 0.111216, 0.565054, 0.969166, ...
    0.0237439, 0.870216, 0.0268766, 0.519529, 0.192291, 0.715689, 0.250673, 0.933865, ...
    0.137189, 0.521622, 0.895202, 0.942387, 0.335083, 0.437364, 0.471156, 0.14931, 0.135864, ...
    0.532498, 0.725789, 0.398703, 0.358419, 0.285279, 0.868635, 0.626413, 0.241172, 0.978082, ...
    0.640501, 0.229849, 0.681335, 0.665823, 0.134718, 0.0224933, 0.262199, 0.116515, ...
    0.0693182, 0.85293, 0.180331, 0.0324186, 0.733926, 0.536517, 0.27603, 0.368458, ...
    0.0128863, 0.889206, 0.866021, 0.254247, 0.569481, 0.159265, 0.594364, 0.3311, 0.658613, ...
    0.863634, 0.567623, 0.980481, 0.791832, 0.152594, 0.833027, 0.191863, 0.638987, 0.669, ...
    0.772088, 0.379818, 0.441585, 0.48306, 0.608106, 0.175996, 0.00202556, 0.790224, ...
    0.513609, 0.213229, 0.10345, 0.157337, 0.407515, 0.407757, 0.0526927, 0.941815, 0.149972, ...
    0.384374, 0.311059, 0.168534, 0.896648]);
  dg = size(VG);
  df = size(VF);
  walk = @(d, s) 1 + (0:ceil(d / s)) * s;
  xs = walk(dg(1), skips(1)); xs = xs(xs < dg(1) - skips(1));
  ys = walk(dg(2), skips(2)); ys = ys(ys < dg(2) - skips(2));
  zs = walk(dg(3), skips(3)); zs = zs(zs < dg(3) - skips(3));
  [X, Y, Z] = ndgrid(xs, ys, zs);   % x fastest
  n = numel(X);
  if jittered
    r = reshape(table(mod(1:3 * n, 97) + 1), 3, n);   % entries 1, 2, 3, then 4, 5, 6, ...
  else
    r = zeros(3, n, 'single');
  end
  s = single(skips);
  g = [single(X(:)') + r(1, :) * s(1); single(Y(:)') + r(2, :) * s(2); single(Z(:)') + r(3, :) * s(3)];
  f = zeros(3, n, 'single');
  for k = 1:3
    f(k, :) = single(M(k, 1) * double(g(1, :)) + M(k, 2) * double(g(2, :)) + ...
                     M(k, 3) * double(g(3, :)) + M(k, 4));
  end
  keep = all(f >= 1 & f < df', 1);
  fv = trilinear(VF, f(:, keep));
  gv = trilinear(VG, g(:, keep));
  wv = trilinear(W, g(:, keep));
  a = floor(fv);
  t = fv - a;
  b = floor(gv + 0.5);
  share = wv / 255;
  H = accumarray([a' + 1, b' + 1], double(share .* (1 - t)), [256 256]);
  up = a <= 254;
  H += accumarray([a(up)' + 2, b(up)' + 1], double(share(up) .* t(up)), [256 256]);
end

function v = trilinear(V, p)
  d = size(V);
  i = floor(p);
  f = p - i;
  g = 1 - f;
  base = double(i(1, :)) + (double(i(2, :)) - 1) * d(1) + (double(i(3, :)) - 1) * d(1) * d(2);
  e = @(o) single(V(base + o));
  s1 = d(1); s2 = d(1) * d(2);
  v = g(3, :) .* (g(2, :) .* (g(1, :) .* e(0) + f(1, :) .* e(1)) + ...
                  f(2, :) .* (g(1, :) .* e(s1) + f(1, :) .* e(s1 + 1))) + ...
      f(3, :) .* (g(2, :) .* (g(1, :) .* e(s2) + f(1, :) .* e(s2 + 1)) + ...
                  f(2, :) .* (g(1, :) .* e(s2 + s1) + f(1, :) .* e(s2 + s1 + 1)));
end
