function test_array_utilities()
  % peakProduct, extremaPair, adjacentTotal and frequencyProbe: refusals, the NaN, empty and
  % zero-count rules, and results against the interpreter's own operations on random data.
  rand('seed', 86); randn('seed', 86);
  peak_product();
  extrema_pair();
  adjacent_total();
  frequency_probe();
  printf('test_array_utilities: all passed\n');
end

function peak_product()
  A = rand(4, 3);
  B = rand(4, 5);
  cases = {
    'Exactly two inputs required.', 1, {A}
    'Exactly two inputs required.', 1, {A, B, B}
    'Too many outputs.', 2, {A, B}
    'Inputs must be full, real, double 2D matrices.', 1, {single(A), B}
    'Inputs must be full, real, double 2D matrices.', 1, {A, B + 1i}
    'Inputs must be full, real, double 2D matrices.', 1, {sparse(A), B}
    'Inputs must be full, real, double 2D matrices.', 1, {A, ones(4, 2, 2)}
    'Inputs must be full, real, double 2D matrices.', 1, {A, int8(B)}
    'Number of rows of A and B must be the same.', 1, {A, B(1:3, :)}
  };
  for c = 1:rows(cases)
    expect_error_outputs('peakProduct', cases{c, 2}, cases{c, 1}, cases{c, 3}{:});
  end
  % Either input empty: 0 x 0, whatever the other is.
  for args = {{[], B}, {A, zeros(4, 0)}, {single([]), 'x'}, {zeros(0, 3), ones(2, 2)}}
    expect_near('empty input', peakProduct(args{1}{:}), zeros(0, 0));
  end
  % Against the products taken all at once.
  A = randn(7, 13);
  B = randn(7, 9);
  expected = reshape(max(A .* permute(B, [1 3 2]), [], 1), 13, 9);
  expect_near('random', peakProduct(A, B), expected);
  expect_near('one row', peakProduct([2 -1], [3 4 -5]), [6 8 -10; -3 -4 5]);
  % Only a strictly larger product replaces: a NaN first product stays, a later one is passed.
  expect_near('NaN', peakProduct([NaN 1; 1 NaN], [1; 2]), [NaN; 1]);
end

function extrema_pair()
  cases = {
    'requires 1 argument.', {}
    'requires 1 argument.', {1, 2}
    'MTX arg must be a real non-sparse matrix.', {sparse([1 2])}
    'MTX arg must be a real non-sparse matrix.', {[1 2] + 1i}
    'MTX arg must be a real non-sparse matrix.', {single([1 2])}
    'MTX arg must be a real non-sparse matrix.', {int8([1 2])}
    'MTX arg must be a real non-sparse matrix.', {'ab'}
    'MTX arg must be a real non-sparse matrix.', {{1}}
  };
  for c = 1:rows(cases)
    expect_error_outputs('extremaPair', 2, cases{c, 1}, cases{c, 2}{:});
  end
  % {MTX, mn, mx}: NaN elements are passed over; with no number both results are NaN.
  X = randn(20, 30, 2);
  values = {
    [3 1 2], 1, 3
    X, min(X(:)), max(X(:))
    7, 7, 7
    [-Inf 0 Inf], -Inf, Inf
    [NaN 2 NaN 1], 1, 2
    [2 NaN -4], -4, 2
    [NaN NaN], NaN, NaN
    [], NaN, NaN
    zeros(3, 0), NaN, NaN
  };
  for c = 1:rows(values)
    [mn, mx] = extremaPair(values{c, 1});
    expect_near(sprintf('extrema %d', c), [mn mx], [values{c, 2:3}]);
  end
  expect_near('one output', extremaPair([5 4 6]), 4);
end

function adjacent_total()
  v = [10 20 30 40];
  e = [2 3 1 4 1];
  o = [1 3 5 6];
  n = [2 2 1 0];
  cases = {
    'adjacentTotal requires four input arguments.', 1, {v, e, o}
    'adjacentTotal requires four input arguments.', 1, {v, e, o, n, n}
    'adjacentTotal requires one output argument.', 2, {v, e, o, n}
    'values, edges, offsets and counts must be real double arrays.', 1, {single(v), e, o, n}
    'values, edges, offsets and counts must be real double arrays.', 1, {v, int32(e), o, n}
    'values, edges, offsets and counts must be real double arrays.', 1, {v, e, o, sparse(n)}
    'offsets and counts must hold one element per node.', 1, {v, e, o(1:3), n}
    'offsets and counts must hold one element per node.', 1, {v, e, o, n(1:3)}
    'The edges of node 3 lie outside the edge list.', 1, {v, e, [1 3 5 6], [2 2 2 0]}
    'The edges of node 2 lie outside the edge list.', 1, {v, e, [1 0 5 6], n}
    'The edges of node 2 lie outside the edge list.', 1, {v, e, [1 3.5 5 6], [2 Inf 1 0]}
    'The edges of node 4 lie outside the edge list.', 1, {v, e, [1 3 5 1e10], [2 2 1 1]}
    'Edge 4 names a node outside values.', 1, {v, [2 3 1 5 1], o, n}
    'Edge 1 names a node outside values.', 1, {v, [0 3 1 4 1], o, n}
    'Edge 2 names a node outside values.', 1, {v, [2 NaN 1 4 1], o, n}
  };
  for c = 1:rows(cases)
    expect_error_outputs('adjacentTotal', cases{c, 2}, cases{c, 1}, cases{c, 3}{:});
  end
  % Node 4 has no edges; an offset off the list is not read when the count is 0 (or NaN).
  expect_near('small graph', adjacentTotal(v, e, o, n), [50; 50; 10; 0]);
  expect_near('count 0', adjacentTotal(v, e, [1 3 5 99], [2 2 1 0]), [50; 50; 10; 0]);
  expect_near('count NaN', adjacentTotal(v, e, [1 3 5 NaN], [2 2 1 NaN]), [50; 50; 10; 0]);
  % The run starts at the truncated offset and ends before offset + count: a count of 1.5, or a
  % count of 1 from offset 1.9, reads two edges.
  expect_near('fractional count', adjacentTotal(v, e, o, [1.5 2 1 0]), [50; 50; 10; 0]);
  expect_near('fractional offset', adjacentTotal(v, e, [1.9 3 5 6], [1 2 1 0]), [50; 50; 10; 0]);
  % V is the longer side of values; values read past node V (a matrix) are still values.
  expect_near('column values', adjacentTotal(v', e', o', n'), [50; 50; 10; 0]);
  % A random graph against sums built with accumarray.
  V = 300;
  counts = randi([0 8], V, 1);
  offsets = cumsum([1; counts(1:end - 1)]);
  edges = randi(V, sum(counts), 1);
  values = randn(V, 1);
  owner = repelem((1:V)', counts);
  expected = accumarray(owner, values(edges), [V 1]);
  expect_near('random graph', adjacentTotal(values, edges, offsets, counts), expected, 1e-12);
end

function frequency_probe()
  X = randn(16, 3);
  f = [0.1 0.2];
  cases = {
    'Two input arguments required!', 1, {X}
    'Two input arguments required!', 1, {X, f, f}
    'At least one output argument required', 0, {X, f}
    'Input arguments must be nonempty.', 1, {[], f}
    'Input arguments must be nonempty.', 1, {X, zeros(1, 0)}
    'Input arguments must be nonempty.', 1, {single([]), f}
    'Input must be of type double.', 1, {single(X), f}
    'Input must be of type double.', 1, {int16(X), f}
    'Input must be of type double.', 1, {X, int32(f)}
    'Input must be real and not sparse.', 1, {X + 1i, f}
    'Input must be real and not sparse.', 1, {sparse(X), f}
  };
  for c = 1:rows(cases)
    expect_error_outputs('frequencyProbe', cases{c, 2}, cases{c, 1}, cases{c, 3}{:});
  end
  % At the Fourier frequencies 2 pi k / M the coefficient is the conjugate of fft's, of the
  % column less its mean, over M sqrt(S).
  M = 64;
  X = randn(M, 5) + (1:5);
  k = [1 3 10 31];
  Xc = X - mean(X);
  F = conj(fft(Xc));
  expected = (F(k + 1, :) ./ (M * sqrt(sum(Xc.^2)))).';
  Y = frequencyProbe(X, 2 * pi * k / M);
  expect_near('against fft', Y, expected, 1e-13);
  % K is f's row count, or its column count when it has one row.
  expect_near('column of frequencies', size(frequencyProbe(X, (2 * pi * k / M)')), [5 4]);
  expect_near('matrix of frequencies', size(frequencyProbe(X, [0.1 0.2 0.3; 0.4 0.5 0.6])), [5 2]);
  % A constant column has S = 0: NaN, also where the average of the column would round.
  Y = frequencyProbe([5 0.1 1; 5 0.1 2; 5 0.1 4], [0.3 1.1]);   % 0.1 * 3 / 3 is not 0.1
  if !all(isnan(Y(1:2, :)(:))) || any(isnan(Y(3, :)))
    error('constant column: %s', mat2str(Y));
  end
end
