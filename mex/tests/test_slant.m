function test_slant()
  % slantSidePoints and slantCutPoints: usage texts, refusals of unreadable inputs, the
  % coordinates at zero angles, and the turn as a rotation about the stated centre.
  side_usage = ["rotPts = slantSidePoints(sagSize,aTheta,cTheta,curSag)\n" ...
                "rotates sagittal slice by aTheta in the axial\n" ...
                "axis and by cTheta in the coronal axis\n"];
  cut_usage = ["rotPts = slantCutPoints(obA,obB,aTheta,cTheta,numSlices,sagSize,curSag)\n" ...
               "rotates Oblique slice by aTheta in the axial\n" ...
               "axis and by cTheta in the coronal axis about [sagX/2,sagY/2,curSag]\n"];
  usage(side_usage, cut_usage);
  refusals();
  side_points();
  cut_points();
  printf('test_slant: all passed\n');
end

function usage(side_usage, cut_usage)
  expect_usage('slantSidePoints', side_usage);
  expect_usage('slantCutPoints', cut_usage);
  % Too few inputs, or no output requested: the usage text and nothing else.
  calls = {
    side_usage, 'slantSidePoints([5 4], 0, 0)'
    side_usage, 'slantSidePoints([5 4], 0, 0, 1)'
    side_usage, 'slantSidePoints([], [], [], [])'
    cut_usage, 'slantCutPoints([0 0], [3 4], 0, 0)'
    cut_usage, 'slantCutPoints([0 0], [3 4], 0, 0, 20, [10 10])'
    cut_usage, 'slantCutPoints([0 0], [3 4], 0, 0, 20, [10 10], 3)'
  };
  for c = 1:rows(calls)
    printed = evalc(calls{c, 2});
    if !strcmp(printed, calls{c, 1})
      error('%s printed "%s"', calls{c, 2}, printed);
    end
  end
end

function refusals()
  % Only first elements are read; where one is missing the call is refused.
  cases = {
    'slantSidePoints', 'sagSize must hold two sizes of 0 or more.', {5, 0, 0, 1}
    'slantSidePoints', 'sagSize must hold two sizes of 0 or more.', {[], 0, 0, 1}
    'slantSidePoints', 'sagSize must hold two sizes of 0 or more.', {[5 -4], 0, 0, 1}
    'slantSidePoints', 'sagSize must hold two sizes of 0 or more.', {[NaN 4], 0, 0, 1}
    'slantSidePoints', 'sagSize must hold two sizes of 0 or more.', {{5, 4}, 0, 0, 1}
    'slantSidePoints', 'aTheta and cTheta must be numbers.', {[5 4], [], 0, 1}
    'slantSidePoints', 'aTheta and cTheta must be numbers.', {[5 4], 0, 'a', 1}
    'slantSidePoints', 'curSag must be a number.', {[5 4], 0, 0, []}
    'slantSidePoints', 'sagSize is too large.', {[1e12 1e12], 0, 0, 1}
    'slantCutPoints', 'obA and obB must hold two coordinates each.', {0, [3 4], 0, 0, 20, [10 10], 3}
    'slantCutPoints', 'obA and obB must hold two coordinates each.', {[0 0], [], 0, 0, 20, [10 10], 3}
    'slantCutPoints', 'aTheta and cTheta must be numbers.', {[0 0], [3 4], [], 0, 20, [10 10], 3}
    'slantCutPoints', 'aTheta and cTheta must be numbers.', {[0 0], [3 4], 0, {}, 20, [10 10], 3}
    'slantCutPoints', 'numSlices must be a number of at least -10.', {[0 0], [3 4], 0, 0, [], [10 10], 3}
    'slantCutPoints', 'numSlices must be a number of at least -10.', {[0 0], [3 4], 0, 0, -11, [10 10], 3}
    'slantCutPoints', 'numSlices must be a number of at least -10.', {[0 0], [3 4], 0, 0, NaN, [10 10], 3}
    'slantCutPoints', 'sagSize must hold two numbers.', {[0 0], [3 4], 0, 0, 20, 10, 3}
    'slantCutPoints', 'curSag must be a number.', {[0 0], [3 4], 0, 0, 20, [10 10], zeros(1, 0)}
    'slantCutPoints', 'obA and obB must be finite points.', {[0 NaN], [3 4], 0, 0, 20, [10 10], 3}
    'slantCutPoints', 'obA and obB must be finite points.', {[0 0], [Inf 4], 0, 0, 20, [10 10], 3}
    'slantCutPoints', 'The line or numSlices is too large.', {[0 0], [3e12 4], 0, 0, 20, [10 10], 3}
    'slantCutPoints', 'The line or numSlices is too large.', {[0 0], [3 4], 0, 0, 1e19, [10 10], 3}
  };
  for c = 1:rows(cases)
    name = cases{c, 1};
    args = cases{c, 3};
    try
      out = feval(name, args{:});
    catch err
      message = regexprep(err.message, ['^' name ': '], '');
      if !strcmp(message, cases{c, 2})
        error('%s case %d: expected "%s", got "%s"', name, c, cases{c, 2}, message);
      end
      continue;
    end
    error('%s case %d: expected "%s", but the call succeeded', name, c, cases{c, 2});
  end
end

function [X, Y, Z] = blocks(rotPts)
  n = numel(rotPts) / 3;
  X = rotPts(1:n); Y = rotPts(n+1:2*n); Z = rotPts(2*n+1:end);
end

function side_points()
  % Zero angles: X is the 0-based column, Y the 0-based row, Z the truncated curSag; rows are
  % fastest. With 5 rows the centre row is 2 (integer halving).
  [row, col] = ndgrid(0:4, 0:3);
  rotPts = slantSidePoints([5 4], 0, 0, 7.9);
  expect_near('side size', size(rotPts), [60 1]);
  expect_near('side zero angles', rotPts, [col(:); row(:); 7 * ones(20, 1)]);
  expect_near('side negative curSag', blocks_z(slantSidePoints([5 4], 0, 0, -2.5)), -2 * ones(20, 1));
  % A quarter turn in the axial plane sends the columns along -Z about the centre (2, 2, curSag);
  % one in the coronal plane sends the rows along -Z.
  % {aTheta, cTheta, expected X, Y, Z as functions of the 0-based column c and row r}
  hc = 2; hr = 2;
  cases = {
    pi / 2, 0, @(c, r) hc + 0 * c, @(c, r) r, @(c, r) 3 - (c - hc)
    0, pi / 2, @(c, r) c, @(c, r) hr + 0 * r, @(c, r) 3 - (r - hr)
    pi, 0, @(c, r) hc - (c - hc), @(c, r) r, @(c, r) 3 + 0 * c
  };
  for k = 1:rows(cases)
    [X, Y, Z] = blocks(slantSidePoints([5 4], cases{k, 1}, cases{k, 2}, 3));
    expect_near(sprintf('side quarter turn %d', k), [X Y Z], ...
                [cases{k, 3}(col(:), row(:)), cases{k, 4}(col(:), row(:)), cases{k, 5}(col(:), row(:))], 1e-12);
  end
  % Any angles: a rotation about the centre keeps every distance and the centre itself.
  flat = [col(:) row(:) 3 * ones(20, 1)];
  [X, Y, Z] = blocks(slantSidePoints([5 4], 0.7, -1.3, 3));
  turned = [X Y Z];
  expect_near('side distances', distances(turned), distances(flat), 1e-12);
  expect_near('side centre', turned(col(:) == hc & row(:) == hr, :), [hc hr 3], 1e-12);
  % Empty and one-pixel slices.
  expect_near('side empty', size(slantSidePoints([0 4], 0.1, 0.2, 3)), [0 1]);
  expect_near('side one pixel', slantSidePoints([1 1], 0.1, 0.2, 3), [0; 0; 3], 1e-12);
end

function Z = blocks_z(rotPts)
  [~, ~, Z] = blocks(rotPts);
end

function D = distances(P)
  D = sqrt((P(:, 1) - P(:, 1)').^2 + (P(:, 2) - P(:, 2)').^2 + (P(:, 3) - P(:, 3)').^2);
end

function cut_points()
  % obA (0, 0) to obB (3, 4): length 5, so 6 points a line, the first one unit step past obA;
  % 20 slices plus 5 on each side.
  rotPts = slantCutPoints([0 0], [3 4], 0, 0, 20, [10 10], 3);
  expect_near('cut size', size(rotPts), [540 1]);
  [X, Y, Z] = blocks(rotPts);
  [k, s] = ndgrid(1:6, -5:24);   % points fastest, then slices
  expect_near('cut zero angles', [X Y Z], [0.6 * k(:), 0.8 * k(:), s(:)], 1e-12);
  % Only first elements count; sagSize and curSag are not truncated.
  [X, Y, Z] = blocks(slantCutPoints([0 0 9], [3 4 9], [0 1], [0 1], [2.9 7], [10.5 7 1], 3.5));
  expect_near('cut first elements', numel(X), 6 * 12);
  [k, s] = ndgrid(1:6, -5:6);
  expect_near('cut zero angles 2', [X Y Z], [0.6 * k(:), 0.8 * k(:), s(:)], 1e-12);
  % A quarter turn in the axial plane about (sagX/2, sagY/2, curSag) = (5, 4, 3): u = px - 5
  % goes to -Z, d = s - 3 to +X.
  [X, Y, Z] = blocks(slantCutPoints([0 0], [3 4], pi / 2, 0, 2, [10 8], 3));
  [k, s] = ndgrid(1:6, -5:6);
  expect_near('cut axial quarter turn', [X Y Z], [5 + (s(:) - 3), 0.8 * k(:), 3 - (0.6 * k(:) - 5)], 1e-12);
  % Any angles: distances are kept, and the centre of turning stays put.
  [X0, Y0, Z0] = blocks(slantCutPoints([3 6], [7 6], 0, 0, 4, [10 12], 2));
  [X, Y, Z] = blocks(slantCutPoints([3 6], [7 6], -0.4, 1.1, 4, [10 12], 2));
  expect_near('cut distances', distances([X Y Z]), distances([X0 Y0 Z0]), 1e-12);
  centre = find(X0 == 5 & Y0 == 6 & Z0 == 2);
  expect_near('cut centre', [X(centre) Y(centre) Z(centre)], [5 6 2], 1e-12);
  % obA equal to obB: no direction, one point a line, all coordinates NaN.
  rotPts = slantCutPoints([2 2], [2 2], 0, 0, 1, [10 10], 3);
  expect_near('cut zero length', rotPts, NaN(33, 1));
  % numSlices -10 leaves no slice at all; -10.9 truncates to -10.
  expect_near('cut no slices', size(slantCutPoints([0 0], [3 4], 0, 0, -10.9, [10 10], 3)), [0 1]);
end
