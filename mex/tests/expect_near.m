function expect_near(label, actual, expected, tolerance)
  % Checks size and values of ACTUAL against EXPECTED within TOLERANCE (default exact); NaN
  % matches NaN, an infinity the same infinity.
  if nargin < 4
    tolerance = 0;
  end
  if !isequal(size(actual), size(expected))
    error('%s: size %s, expected %s', label, mat2str(size(actual)), mat2str(size(expected)));
  end
  a = double(actual(:));
  e = double(expected(:));
  both_nan = isnan(a) & isnan(e);
  bad = find(!both_nan & !(a == e | abs(a - e) <= tolerance), 1);
  if !isempty(bad)
    error('%s: element %d is %.17g, expected %.17g', label, bad, a(bad), e(bad));
  end
end
