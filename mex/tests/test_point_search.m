function test_point_search()
  % closestMatch and the three exhaustive searches: refusals, the tie and duplicate rules, the
  % 9999999 start, 16-bit wrapping, and results against an exhaustive search in the interpreter
  % on random and grid-like point sets.
  rand('seed', 85); randn('seed', 85);
  closest_refusals();
  closest_cases();
  closest_against_exhaustive();
  brute_refusals();
  brute_cases();
  brute_against_exhaustive();
  printf('test_point_search: all passed\n');
end

% Squared distances from every column of A to every column of B (rows: B), summed x, y, z.
function D = squared_distances(A, B)
  D = zeros(columns(B), columns(A));
  for k = 1:3
    D += (B(k, :)' - A(k, :)).^2;
  end
end

function closest_refusals()
  A = rand(3, 4);
  B = rand(3, 5);
  % {message, outputs, arguments}; the first failing check reports.
  cases = {
    'Two inputs required.', 1, {}
    'Two inputs required.', 1, {A}
    'Two inputs required.', 2, {A, B, B}
    'One or two outputs required.', 0, {A, B}
    'One or two outputs required.', 3, {A, B}
    'First arg must be a real 3xM array.', 1, {single(A), B}
    'First arg must be a real 3xM array.', 1, {A + 1i, B}
    'First arg must be a real 3xM array.', 1, {sparse(A), B}
    'First arg must be a real 3xM array.', 1, {ones(3, 2, 2), B}
    'First arg must be a real 3xM array.', 1, {single(A'), B'}
    'First arg must be a real 3xN array.', 1, {A, int32(B)}
    'First arg must be a real 3xN array.', 2, {A, ones(3, 2, 2)}
    'First arg must be a real 3xM array', 1, {A', B'}
    'Second arg must be a real 3xN array', 1, {A, B'}
    'Second arg must be a real 3xN array', 1, {A, []}
    'Second arg must hold at least one point.', 1, {A, zeros(3, 0)}
  };
  for c = 1:rows(cases)
    expect_error_outputs('closestMatch', cases{c, 2}, cases{c, 1}, cases{c, 3}{:});
  end
end

function closest_cases()
  B = rand(3, 50);
  % One output gives the index only; no query, no result.
  expect_near('one output', closestMatch(B(:, [7 3]), B), [7 3]);
  [idx, d2] = closestMatch(zeros(3, 0), B);
  expect_near('no query', [size(idx) size(d2)], [1 0 1 0]);
  [idx, d2] = closestMatch(zeros(3, 0), zeros(3, 0));
  expect_near('nothing at all', [size(idx) size(d2)], [1 0 1 0]);
  % A equal to B finds every point itself.
  [idx, d2] = closestMatch(B, B);
  expect_near('A = B index', idx, 1:50);
  expect_near('A = B distance', d2, zeros(1, 50));
  % A point held twice: one of its columns, at distance 0, never a farther point.
  twice = [B B(:, 1:20)];
  [idx, d2] = closestMatch(B, twice);
  expect_near('duplicate distance', d2, zeros(1, 50));
  if any(idx(1:20) != 1:20 & idx(1:20) != 51:70) || any(idx(21:50) != 21:50)
    error('duplicate: indices %s', mat2str(idx));
  end
  % Which of equally near points is reported. {query x, points' x (y = z = 0), index, d2}
  ties = {
    % both children of [0, 2] are 1 away: child 1 (the point at 2) is searched first, and the
    % point at 0 is not strictly nearer
    1, [5 0 2], 3, 1
    % the first point is the best to beat: an equally near one never replaces it
    1, [0 2], 1, 1
    % coincident points in a leaf at depth 1 are listed last column first, at depth 2 first
    % column first
    0.1, [4 0 0], 3, 0.1^2
    0.1, [4 0 0 1], 2, 0.1^2
  };
  for c = 1:rows(ties)
    B = [ties{c, 2}; zeros(2, numel(ties{c, 2}))];
    [idx, d2] = closestMatch([ties{c, 1}; 0; 0], B);
    expect_near(sprintf('tie %d', c), [idx d2], [ties{c, 3} ties{c, 4}]);
  end
  % All points in one place: the root is a leaf and reports the first column.
  [idx, d2] = closestMatch([0 1; 0 0; 0 0], repmat([0.5; 0; 0], 1, 6));
  expect_near('coincident', [idx; d2], [1 1; 0.25 0.25]);
  % Neighbouring doubles: the halving of so narrow a box still splits it.
  x = 1 + (0:6) * eps;
  B = [x; zeros(2, 7)];
  [idx, d2] = closestMatch(B(:, [7 1 4]), B);
  expect_near('narrow boxes', [idx; d2], [7 1 4; 0 0 0]);
  % Infinite coordinates split like any other, and are never near.
  B = [Inf -Inf 0 1; 0 0 0 1; 0 0 0 1];
  [idx, d2] = closestMatch([0.1 0.9 -1e100; 0 1 0; 0 1 0], B);
  expect_near('infinite points', [idx; d2], [3 4 3; 0.1^2 (0.9 - 1)^2 1e200]);
  % A query holding NaN has no nearer point than the first; a searched point holding NaN is
  % never the nearest, also when it is the first.
  B = [NaN 0 5; 0 0 5; 0 NaN 5];
  [idx, d2] = closestMatch([NaN 4 0; 0 4 0; 0 4 0], B);
  expect_near('NaN', [idx; d2], [1 3 3; NaN 3 75]);
  [idx, d2] = closestMatch([1; 2; 3], NaN(3, 4));
  expect_near('NaN only', [idx d2], [1 NaN]);
end

function closest_against_exhaustive()
  % Random points: no ties, so indices and distances agree exactly with the exhaustive search.
  % Queries also outside the cloud, where whole branches are pruned.
  B = rand(3, 3000);
  A = [rand(3, 1500), 4 * randn(3, 500)];
  [idx, d2] = closestMatch(A, B);
  [expected_d2, expected_idx] = min(squared_distances(A, B), [], 1);
  expect_near('random index', idx, expected_idx);
  expect_near('random distance', d2, expected_d2);
  % Grid-like sets, where kd-trees degrade: integer points of a sphere shell and of a flat
  % sheet, queried at random points, at grid points and halfway between them. Many queries are
  % equally near several points: any of them may be reported, at the least distance.
  [x, y, z] = ndgrid(-12:12);
  r = sqrt(x.^2 + y.^2 + z.^2);
  shell = find(r >= 9.5 & r < 10.5);
  [u, v] = ndgrid(0:40, 0:30);
  sets = {[x(shell) y(shell) z(shell)]', [u(:) v(:) zeros(numel(u), 1)]'};
  for s = 1:numel(sets)
    B = sets{s};
    n = columns(B);
    A = [B(:, randperm(n, 300)), B(:, 1:200) + 0.5, 24 * rand(3, 500) - 12, round(24 * rand(3, 300) - 12)];
    [idx, d2] = closestMatch(A, B);
    expected_d2 = min(squared_distances(A, B), [], 1);
    expect_near(sprintf('grid set %d distance', s), d2, expected_d2);
    expect_near(sprintf('grid set %d reported point', s), sum((B(:, idx) - A).^2, 1), d2);
  end
end

function brute_refusals()
  P = rand(3, 4);
  Q = rand(3, 2);
  s = int16(P * 100);
  t = int16(Q * 100);
  % {module, message, outputs, arguments}
  cases = {
    'closestMatchRows', 'Two input vectors required.', 1, {P'}
    'closestMatchRows', 'Two input vectors required.', 1, {P', Q', Q'}
    'closestMatchRows', 'Error! Too many output arguments.', 3, {P', Q'}
    'closestMatchRows', 'Argument 1 must be a real double', 1, {single(P'), Q'}
    'closestMatchRows', 'Argument 1 must be a real double', 1, {sparse(P'), Q'}
    'closestMatchRows', 'Argument 2 must be a real double', 1, {P', Q' + 1i}
    'closestMatchRows', 'Both input arguments must have 3 columns', 1, {P, Q'}
    'closestMatchRows', 'Both input arguments must have 3 columns', 1, {P', Q}
    'closestMatchCols', 'Two input vectors required.', 1, {}
    'closestMatchCols', 'Error! Too many output arguments.', 3, {P, Q}
    'closestMatchCols', 'Argument 1 must be a real double', 1, {int16(P), Q}
    'closestMatchCols', 'Argument 2 must be a real double', 1, {P, 'abc'}
    'closestMatchCols', 'Both input arguments must have 3 rows', 1, {P', Q}
    'closestMatchCols', 'Both input arguments must have 3 rows', 1, {P, Q(1:2, :)}
    'closestMatchShort', 'Two input vectors required.', 1, {s}
    'closestMatchShort', 'Error! Too many output arguments.', 3, {s, t}
    'closestMatchShort', 'Argument 1 must be an int16 array', 1, {P, t}
    'closestMatchShort', 'Argument 1 must be an int16 array', 1, {uint16(s), t}
    'closestMatchShort', 'Argument 2 must be an int16 array', 1, {s, int32(t)}
    'closestMatchShort', 'Both input arguments must have 3 rows', 1, {s', t}
  };
  for c = 1:rows(cases)
    expect_error_outputs(cases{c, 1}, cases{c, 3}, cases{c, 2}, cases{c, 4}{:});
  end
end

function brute_cases()
  % Results: a column for rows of points, rows for columns; classes of the int16 search.
  [i, d] = closestMatchRows([0 0 0; 1 1 1], [1 1 0.9; 0 0 0.1; 1 1 1]);
  expect_near('rows', [i d], [2 0.01; 1 0.01; 2 0], 1e-15);
  [i, d] = closestMatchCols([0 1; 0 1; 0 1], [1 0 1; 1 0 1; 0.9 0.1 1]);
  expect_near('cols', [i; d], [2 1 2; 0.01 0.01 0], 1e-15);
  [i, d] = closestMatchShort(int16([0 10; 0 10; 0 10]), int16([9; 9; 9]));
  expect_class('short index', i, 'uint32');
  expect_class('short distance', d, 'int32');
  expect_near('short', [i d], [2 3]);
  expect_near('one output', closestMatchCols([0 1; 0 1; 0 1], [1; 1; 1]), 2);
  % Points all farther than sqrt(9999999), or none at all: point 1 at 9999999.
  far = {
    'closestMatchRows', [5000 0 0; 0 -4000 0], [0 0 0; 1 1 1]
    'closestMatchCols', [5000 0; 0 -4000; 0 0], [0 1; 0 1; 0 1]
    'closestMatchShort', int16([5000 0; 0 -4000; 0 0]), int16([0 1; 0 1; 0 1])
    'closestMatchCols', zeros(3, 0), [0 1; 0 1; 0 1]
  };
  for c = 1:rows(far)
    [i, d] = feval(far{c, 1}, far{c, 2}, far{c, 3});
    expect_near(sprintf('%s far %d', far{c, 1}, c), [double(i(:)) double(d(:))], [1 9999999; 1 9999999]);
  end
  % Differences wrap to 16 bits: 30000 and -30000 are 5536 apart, too far here; 32000 and
  % -32000 are 1536 apart, nearer than the true neighbour 2000 away. Three differences of
  % -32768 square to a sum past 2^31 that wraps negative, which beats everything.
  wrap = {
    [30000; 0; 0], [-30000; 0; 0], 1, 9999999
    [-32000 30000; 0 0; 0 0], [32000; 0; 0], 1, 1536^2
    [30000 -32000; 0 0; 0 0], [32000; 0; 0], 2, 1536^2
    [-1 32767; -1 32767; 0 32767], [-1; -1; -1], 2, 3 * 32768^2 - 2^32
  };
  for c = 1:rows(wrap)
    [i, d] = closestMatchShort(int16(wrap{c, 1}), int16(wrap{c, 2}));
    expect_near(sprintf('wrap %d', c), [double(i) double(d)], [wrap{c, 3} wrap{c, 4}]);
  end
end

function brute_against_exhaustive()
  % Integer coordinates, so that many queries tie: the first of the equally near points wins,
  % as min reports it.
  P = randi([-20 20], 3, 200);
  Q = randi([-20 20], 3, 300);
  [expected_d, expected_i] = min(squared_distances(Q, P), [], 1);
  [i, d] = closestMatchRows(P', Q');
  expect_near('rows index', i, expected_i');
  expect_near('rows distance', d, expected_d');
  [i, d] = closestMatchCols(P, Q);
  expect_near('cols', [i; d], [expected_i; expected_d]);
  [i, d] = closestMatchShort(int16(P), int16(Q));
  expect_near('short', [double(i); double(d)], [expected_i; expected_d]);
end
