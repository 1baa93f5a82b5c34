function expect_error_outputs(name, outputs, expected, varargin)
  % As expect_error, with OUTPUTS results asked for (modules that check the number of outputs
  % see 0 from a plain call).
  out = cell(1, outputs);
  try
    if outputs == 0
      feval(name, varargin{:});
    else
      [out{:}] = feval(name, varargin{:});
    end
  catch err
    message = regexprep(err.message, ['^' name ': '], '');
    if !strcmp(message, expected)
      error('%s with %d outputs: expected error "%s", got "%s"', name, outputs, expected, message);
    end
    return;
  end
  error('%s with %d outputs: expected error "%s", but the call succeeded', name, outputs, expected);
end
